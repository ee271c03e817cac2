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

} // namespace
