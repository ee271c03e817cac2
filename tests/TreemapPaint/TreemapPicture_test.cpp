// The shaded picture: tiles in the colour of their kind, a folder's tiny files in the
// folder colour, the legend strip, and the same pixels every time.
#include "SizeTreeText.h"

#include "Treemap/TreemapColours.h"
#include "TreemapPaint/TreemapPicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The colour of a pixel divided by the colour it was shaded from: the same factor in every
// channel when the pixel is a shade of that colour.
bool IsShadeOf(QRgb pixel, TColour colour)
{
    const double r = qRed(pixel) / double(colour.R), g = qGreen(pixel) / double(colour.G),
                 b = qBlue(pixel) / double(colour.B);
    return std::abs(r - g) < 0.03 && std::abs(g - b) < 0.03 && r > 0.1;
}

TEST(TreemapPicture, TilesAreShadesOfTheirKindAndTinyFilesOfTheFolder)
{
    std::string text = "{song.mp3:600000 film.mkv:300000 tiny{";
    for (int i = 0; i < 300; ++i)
        text += "x" + std::to_string(i) + ".zip:1 ";
    text += "}}";
    const TSizeTree tree = SizeTreeFromText(text);
    const QSize size(320, 200);
    const QImage image = PaintTreemap(tree, size);
    ASSERT_EQ(image.size(), size);
    const std::vector<TTile> tiles = SquarifiedLayout(tree, TreemapArea(size));
    for (const TTile& tile : tiles) {
        if (tile.Rect.W < 6 || tile.Rect.H < 6 || (!tile.OwnArea && tree.IsFolder(tile.Node)))
            continue;
        // Away from the names drawn in the middle: a quarter in from the corner.
        const QPoint p(int(tile.Rect.X + tile.Rect.W / 4), int(tile.Rect.Y + tile.Rect.H / 4));
        const TColour expected = tile.OwnArea ? FolderColour() : KindColour(tree.Kind(tile.Node));
        EXPECT_TRUE(IsShadeOf(image.pixel(p), expected)) << "node " << tile.Node << " at " << p.x() << "," << p.y();
    }
    // The cushion: a tile is lit unevenly, brighter towards the light than away from it.
    const TRect song = tiles[1].Rect;
    EXPECT_GT(qGray(image.pixel(int(song.X + 3), int(song.Y + 3))),
              qGray(image.pixel(int(song.X + song.W - 3), int(song.Y + song.H - 3))));
    // The legend strip under the tiles.
    EXPECT_LT(TreemapArea(size).H, size.height());
    EXPECT_TRUE(IsShadeOf(image.pixel(10, size.height() - 11), KindColour(TFileKind::Audio)));
    EXPECT_EQ(image, PaintTreemap(tree, size));
}

// The legend counts files only, by the ending of their names: a folder named like an audio
// file is no audio, and its bytes are those of the files in it. The shares add up to at
// most 100 %, even where the sizes saturated at INT64_MAX.
TEST(TreemapPicture, LegendCountsFilesOnly)
{
    const TSizeTree tree = SizeTreeFromText("{album.mp3{a.mp3:100 b.txt:50 more.mp3{c.mkv:20 d.mp3:5}} e.mp3:30 =300}");
    const TLegendFigures legend = LegendFigures(tree);
    EXPECT_EQ(legend.Total, 300);
    EXPECT_EQ(legend.Bytes[int(TFileKind::Audio)], 135);
    EXPECT_EQ(legend.Bytes[int(TFileKind::Document)], 50);
    EXPECT_EQ(legend.Bytes[int(TFileKind::Video)], 20);
    long double shares = 0;
    for (long double bytes : legend.Bytes)
        shares += bytes / legend.Total;
    EXPECT_LE(shares, 1.0L);

    constexpr int64_t EiB = int64_t{1} << 60;
    TSizeTree saturated;
    saturated.OpenFolder("/sparse");
    saturated.OpenFolder("songs.mp3");
    saturated.AddFile("five.mp3", 5 * EiB);
    saturated.CloseFolder();
    saturated.AddFile("four.mkv", 4 * EiB);
    saturated.AddFile("one.zip", 1 * EiB);
    saturated.CloseFolder();
    const TLegendFigures big = LegendFigures(saturated);
    EXPECT_EQ(big.Bytes[int(TFileKind::Audio)], 5.0L * EiB);
    shares = 0;
    for (long double bytes : big.Bytes)
        shares += bytes / big.Total;
    EXPECT_LE(shares, 1.0L + 1e-12L);
    EXPECT_NEAR(double(big.Bytes[int(TFileKind::Archive)] / big.Total), 0.1, 1e-9);
}

// Every pixel of the tiles' area is painted: adjacent tiles' edges round to the same pixel
// column or row, so no line between them keeps the colour beneath. Over many tiles of
// every size, some smaller than a pixel, in pictures of odd sizes.
TEST(TreemapPicture, CushionsLeaveNoPixelUnpainted)
{
    std::string text = "{";
    for (int f = 0; f < 12; ++f) {
        text += "dir" + std::to_string(f) + "{";
        for (int i = 0; i < 40 + 13 * f; ++i)
            text += "x" + std::to_string(i) + (i % 3 ? ".mp3:" : ".txt:") +
                    std::to_string(1 + (i * 7919 + f * 104729) % 5000) + " ";
        text += "sub{a.zip:" + std::to_string(300 + 17 * f) + " b.png:" + std::to_string(2 + f) + "}";
        text += f % 2 ? " =" + std::to_string(400000 + 1000 * f) + "}" : "}";
    }
    text += " big.mkv:250000 odd:33333}";
    const TSizeTree tree = SizeTreeFromText(text);
    const QRgb sentinel = qRgb(1, 254, 3);
    for (const QSize size : {QSize(333, 217), QSize(640, 401), QSize(97, 1003), QSize(1001, 67)}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(sentinel);
        const TRect area = TreemapArea(size);
        const std::vector<TTile> tiles = SquarifiedLayout(tree, area);
        ASSERT_GT(tiles.size(), 500u);
        PaintCushions(image, tree, tiles);
        int unpainted = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < int(area.H); ++y)
            for (int x = 0; x < int(area.W); ++x)
                if (image.pixel(x, y) == sentinel && unpainted++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(unpainted, 0) << size.width() << "x" << size.height() << ": first at " << firstX << "," << firstY;
    }
}

} // namespace
