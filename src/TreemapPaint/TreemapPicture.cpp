/*
 * Paints a laid-out size tree into an image: shaded cushions for files and folders' own areas, a
 * legend strip below, and names on top. PaintTreemap runs the whole sequence, and the other
 * painters can also be applied separately to an image that already holds the picture. They share
 * TreemapArea, which decides whether there is a legend strip, and they rely on the layout's
 * pre-order of tiles, in which a folder comes before what it contains.
 */
#include "TreemapPaint/TreemapPicture.h"

#include "Treemap/ChangeColours.h"
#include "Treemap/TSizeTree.h"
#include "Treemap/TreemapColours.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr int LegendHeight = 22;

// The cushion of a tile: its height z(x, y) = X2 x² + X1 x + Y2 y² + Y1 y, the sum of one
// parabolic ridge in each direction per level, from the root down to the tile.
struct TSurface {
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};
constexpr double RidgeHeight = 0.5;   // the root's ridge
constexpr double RidgeFalloff = 0.75; // each level's ridge, relative to its parent's
constexpr double Ambient = 0.18, Diffuse = 0.82;

// Adds a parabola in each direction that peaks mid-tile and slopes by 4 * height at the edges,
// whatever the tile's size. For X = 0, W = 100 and height 0.5, X1 grows by 2 and X2 falls by 0.02,
// so the slope 2 - 0.04x is 2 at the left, 0 at 50 and -2 at the right. The constant term is left
// out, since shading uses slopes only.
TSurface WithRidges(TSurface s, const TRect& r, double height)
{
    // A side of zero length gets no ridge, as the terms divide by it.
    if (r.W > 0) {
        s.X1 += 4 * height * (2 * r.X + r.W) / r.W;
        s.X2 -= 4 * height / r.W;
    }
    if (r.H > 0) {
        s.Y1 += 4 * height * (2 * r.Y + r.H) / r.H;
        s.Y2 -= 4 * height / r.H;
    }
    return s;
}

void ShadeTile(QImage& image, const TRect& r, const TSurface& s, TColour colour)
{
    // The light comes from the upper left, towards the viewer.
    static const double Lx = -1 / std::sqrt(41.0), Ly = -2 / std::sqrt(41.0), Lz = 6 / std::sqrt(41.0);
    // Edges are rounded, not widths, so neighbours meeting at 10.4 both use pixel 10 as their
    // border, without gap or overlap. A tile whose two edges round to the same pixel paints
    // nothing.
    const int x0 = std::max(0, static_cast<int>(std::lround(r.X)));
    const int x1 = std::min(image.width(), static_cast<int>(std::lround(r.X + r.W)));
    const int y0 = std::max(0, static_cast<int>(std::lround(r.Y)));
    const int y1 = std::min(image.height(), static_cast<int>(std::lround(r.Y + r.H)));
    for (int y = y0; y < y1; ++y) {
        // Writing QRgb values straight into the line needs an image of 32 bits a pixel.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The surface normal is (-dz/dx, -dz/dy, 1), taken at the pixel's centre, hence the 0.5.
        // This part is constant along a line.
        const double ny = -(2 * s.Y2 * (y + 0.5) + s.Y1);
        for (int x = x0; x < x1; ++x) {
            const double nx = -(2 * s.X2 * (x + 0.5) + s.X1);
            // The dot product of normal and light, divided by the normal's length; the light is
            // already a unit vector (1 + 4 + 36 = 41). Level ground gives 6 / sqrt(41), about
            // 0.94, and so a light of about 0.95.
            const double cosine = (nx * Lx + ny * Ly + Lz) / std::sqrt(nx * nx + ny * ny + 1);
            // A slope turned away from the light has a negative cosine and keeps the ambient part
            // alone.
            const double light = Ambient + Diffuse * std::max(0.0, cosine);
            const auto channel = [light](uint8_t c) { return std::min(255, static_cast<int>(c * light + 0.5)); };
            line[x] = qRgb(channel(colour.R), channel(colour.G), channel(colour.B));
        }
    }
}

QColor ToQColor(TColour c)
{
    return QColor(c.R, c.G, c.B);
}

QFont TileFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString ShareText(long double part, long double whole)
{
    char text[16];
    // An empty whole reads as 0.0 % and is never divided by.
    std::snprintf(text, sizeof text, "%.1f %%",
                  whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return QString::fromLatin1(text);
}

} // namespace

TRect TreemapArea(QSize size)
{
    // The strip needs a height above 44: at 45 the map gets 23 rows, at 44 it keeps all 44. Other
    // functions detect a missing legend by the area being as high as the image.
    const int legend = size.height() > 2 * LegendHeight ? LegendHeight : 0;
    return {0, 0, static_cast<double>(size.width()), static_cast<double>(size.height() - legend)};
}

void PaintCushions(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles)
{
    std::vector<TSurface> surfaces; // by depth: the surface of the last tile at that depth
    std::vector<double> heights;
    for (const TTile& tile : tiles) {
        // Pre-order makes the last surface one level up the parent's. Siblings overwrite each
        // other's entry at their own depth, which nothing needs any more.
        const TSurface parent = tile.Depth ? surfaces[tile.Depth - 1] : TSurface{};
        // One push is enough, because depth rises by at most one from tile to tile. The heights
        // run 0.5, 0.375, 0.28125 and so on.
        if (heights.size() <= tile.Depth)
            heights.push_back(tile.Depth ? heights.back() * RidgeFalloff : RidgeHeight);
        const TSurface surface = WithRidges(parent, tile.Rect, heights[tile.Depth]);
        if (surfaces.size() <= tile.Depth)
            surfaces.resize(tile.Depth + 1);
        surfaces[tile.Depth] = surface;
        // A folder's own tile only passes its surface on; its children and own-area tile cover it
        // and are shaded instead.
        if (tile.OwnArea)
            ShadeTile(image, tile.Rect, surface, FolderColour());
        else if (!tree.IsFolder(tile.Node))
            ShadeTile(image, tile.Rect, surface, KindColour(tree.Kind(tile.Node)));
    }
}

TLegendFigures LegendFigures(const TSizeTree& tree)
{
    return tree.Count() ? LegendFigures(tree, 0) : TLegendFigures{};
}

TLegendFigures LegendFigures(const TSizeTree& tree, uint32_t root)
{
    TLegendFigures figures;
    if (root >= tree.Count())
        return figures;
    // A wider type than the sizes, so that many huge files cannot overflow the sum.
    long double files = 0;
    for (uint32_t node = root; node < tree.End(root); ++node)
        if (!tree.IsFolder(node)) {
            figures.Bytes[static_cast<int>(tree.Kind(node))] += static_cast<long double>(tree.Size(node));
            files += static_cast<long double>(tree.Size(node));
        }
    // Files of 30 in a folder of 40 share 75 %, the rest belonging to no kind. Where sizes
    // saturated, the files can exceed the root's size, and taking the larger keeps shares within
    // 100 %.
    figures.Total = std::max(static_cast<long double>(tree.Size(root)), files);
    return figures;
}

std::vector<TLegendItem> LegendItems(QSize size, const TLegendFigures& figures)
{
    std::vector<TLegendItem> items;
    const TRect area = TreemapArea(size);
    if (area.H >= size.height())
        return items;
    const QFontMetrics metrics(TileFont());
    const int top = static_cast<int>(area.H);
    int x = 6;
    for (int kind = 0; kind < FileKindCount; ++kind) {
        if (figures.Bytes[kind] == 0)
            continue;
        const auto k = static_cast<TFileKind>(kind);
        const QString text =
            QString::fromUtf8(FileKindName(k)) + QLatin1Char(' ') + ShareText(figures.Bytes[kind], figures.Total);
        // The 16 is the 12-pixel colour square and a gap of 4; PaintLegend indents the text by the
        // same amount.
        const int width = 16 + metrics.horizontalAdvance(text) + 2;
        items.push_back({k, QRect(x, top, width, size.height() - top), text});
        x += width + 12;
    }
    return items;
}

// Darkens the map through a separate mask with holes at the files of `kind`, because clearing on
// the image itself would erase the picture. The legend strip lies outside the mask's dark area and
// stays as it was.
void DimAllBut(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles, TFileKind kind)
{
    const TRect area = TreemapArea(image.size());
    QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // This painter lives in its own block so that it has finished with the mask before the
        // mask is drawn.
        QPainter painter(&mask);
        painter.fillRect(QRectF(area.X, area.Y, area.W, area.H), QColor(0, 0, 0, 170));
        // In this mode a fill makes pixels fully transparent whatever its colour.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const TTile& tile : tiles)
            if (!tile.OwnArea && !tree.IsFolder(tile.Node) && tree.Kind(tile.Node) == kind)
                painter.fillRect(QRectF(tile.Rect.X, tile.Rect.Y, tile.Rect.W, tile.Rect.H), Qt::transparent);
    }
    QPainter painter(&image);
    painter.drawImage(0, 0, mask);
}

void PaintChanges(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles,
                  const std::function<TTileChange(uint32_t node)>& changeOf)
{
    QPainter painter(&image);
    std::vector<QRectF> outlines;
    for (const TTile& tile : tiles) {
        if (!tile.OwnArea && tree.IsFolder(tile.Node))
            continue;
        // For an own-area tile the node is the folder itself, so the callback is asked about
        // folders too. A tile whose change is not known keeps what is already painted there.
        const TTileChange change = changeOf(tile.Node);
        if (!change.Known)
            continue;
        const QRectF rect(tile.Rect.X, tile.Rect.Y, tile.Rect.W, tile.Rect.H);
        painter.fillRect(rect, QColor(change.Colour.R, change.Colour.G, change.Colour.B));
        if (change.New)
            outlines.push_back(rect);
    }
    // After the fills, so that no neighbour covers an outline.
    const TColour outline = NewOutlineColour();
    painter.setPen(QPen(QColor(outline.R, outline.G, outline.B), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the line, so moving in by 1 keeps the stroke inside the
    // tile.
    for (const QRectF& rect : outlines)
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
}

void PaintLegend(QImage& image, const TSizeTree& tree)
{
    PaintLegend(image, LegendFigures(tree));
}

void PaintLegend(QImage& image, const TLegendFigures& figures)
{
    const TRect area = TreemapArea(image.size());
    if (area.H >= image.height())
        return;
    QPainter painter(&image);
    const int top = static_cast<int>(area.H);
    painter.fillRect(0, top, image.width(), image.height() - top, QColor(0x30, 0x30, 0x30));
    painter.setFont(TileFont());
    painter.setPen(Qt::white);
    for (const TLegendItem& item : LegendItems(image.size(), figures)) {
        // 5 pixels down centres the 12-pixel square in the strip of 22.
        painter.fillRect(item.Rect.x(), top + 5, 12, 12, ToQColor(KindColour(item.Kind)));
        painter.drawText(item.Rect.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item.Text);
    }
}

void PaintTileNames(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles,
                    const std::function<std::string(uint32_t node)>& nameOf)
{
    QPainter painter(&image);
    painter.setFont(TileFont());
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    const double pictureArea = TreemapArea(image.size()).Area();
    // QRect's second corner is inclusive, hence the -1: X = 10 and W = 5 give pixels 10 to 14.
    const auto pixelRect = [](const TRect& r) {
        return QRect(
            QPoint(static_cast<int>(std::lround(r.X)), static_cast<int>(std::lround(r.Y))),
            QPoint(static_cast<int>(std::lround(r.X + r.W)) - 1, static_cast<int>(std::lround(r.Y + r.H)) - 1));
    };
    // Files first, then the folders' bands over them.
    for (const TTile& tile : tiles) {
        if (tile.OwnArea || tree.IsFolder(tile.Node))
            continue;
        const QRect r = pixelRect(tile.Rect).adjusted(2, 1, -2, -1);
        // A name is drawn only where about five characters and a full line fit; a longer one is
        // then elided to the width.
        if (r.width() < 5 * metrics.averageCharWidth() || r.height() < lineHeight)
            continue;
        const QString text = metrics.elidedText(QString::fromStdString(nameOf(tile.Node)), Qt::ElideRight, r.width());
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter, text);
    }
    std::vector<QRect> bands; // a folder's band never covers a larger folder's
    for (const TTile& tile : tiles) {
        // The root gets no band, nor does a folder under a sixtieth of the map's area.
        if (tile.OwnArea || !tree.IsFolder(tile.Node) || tile.Depth == 0 || tile.Rect.Area() < pictureArea / 60)
            continue;
        const QRect r = pixelRect(tile.Rect);
        if (r.width() < 8 * metrics.averageCharWidth() || r.height() < 3 * lineHeight)
            continue;
        const QString text = metrics.elidedText(QString::fromStdString(nameOf(tile.Node)) + QLatin1Char('/'),
                                                Qt::ElideRight, r.width() - 8);
        const QRect band(r.left(), r.top(), metrics.horizontalAdvance(text) + 8, lineHeight + 2);
        // The first band placed wins. Pre-order puts a parent before its children, so a child in
        // its parent's top left corner goes unnamed where the bands would overlap.
        if (std::any_of(bands.begin(), bands.end(), [&band](const QRect& b) { return b.intersects(band); }))
            continue;
        bands.push_back(band);
        painter.fillRect(band, QColor(0, 0, 0, 150));
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

// Takes the tree by value, since it frees part of it on the way.
QImage PaintTreemap(TSizeTree tree, QSize size)
{
    const std::vector<TTile> tiles = SquarifiedLayout(tree, TreemapArea(size));
    const TLegendFigures legend = LegendFigures(tree);
    // The layout and the legend figures read sizes and subtree ends, so both must be computed
    // before this. The painting below needs only flags, kinds and names.
    tree.DropSizes();
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x30, 0x30));
    PaintCushions(image, tree, tiles);
    PaintLegend(image, legend);
    PaintTileNames(image, tree, tiles, [&tree](uint32_t node) { return std::string(tree.Name(node)); });
    return image;
}
