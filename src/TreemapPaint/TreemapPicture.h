#pragma once
#include "Treemap/FileKind.h"
#include "Treemap/SquarifiedLayout.h"
#include "Treemap/TreemapColours.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSizeTree;

// The shaded treemap picture: the tiles in the area above a legend strip, each shaded as a
// cushion, names on the tiles that can hold them, and the legend of the kinds of file.

// The part of a picture of `size` that the tiles fill: all but the legend strip.
TRect TreemapArea(QSize size);

// Cushion shading (a ridge per level added to each tile's surface, lit from the upper left,
// shaded per pixel), written straight into `image` (Format_RGB32) over the tiles, which
// were laid out in TreemapArea(image.size()). A folder's own area shows in the folder
// colour; every file tile in the colour of its kind.
void PaintCushions(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles);

// The strip under the tiles: each kind's colour, name and share of the root's size (the
// kinds that have bytes).
void PaintLegend(QImage& image, const TSizeTree& tree);
// The bytes of each kind of file (files only: a folder's name says nothing of its kind),
// and the whole they are shares of, that the legend shows: the root's size, or the sum of
// the files where the sizes saturated at INT64_MAX and that sum is larger, so that the
// shares never add up to more than 100 %. Summed in long double, which holds any sum of
// int64 sizes that a tree can have exactly enough for a share.
struct TLegendFigures {
    std::array<long double, FileKindCount> Bytes{};
    long double Total = 0;
};
TLegendFigures LegendFigures(const TSizeTree& tree);
// The same for the subtree of node `root` (a zoomed treemap).
TLegendFigures LegendFigures(const TSizeTree& tree, uint32_t root);
void PaintLegend(QImage& image, const TLegendFigures& figures);
// Where the legend of a picture of `size` shows each kind that has bytes: its colour box,
// name and share, left to right in the kinds' order, for a click on one.
struct TLegendItem {
    TFileKind Kind;
    QRect Rect;
    QString Text;
};
std::vector<TLegendItem> LegendItems(QSize size, const TLegendFigures& figures);

// Shows the tiles of one kind of file: every other part of the tiles' area is darkened,
// in `image` as painted over the tiles laid out in TreemapArea(image.size()).
void DimAllBut(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles, TFileKind kind);

// The picture coloured by change: every file tile and folder's own area filled with the
// colour that `changeOf` gives its node (ChangeColours.h), and an outline round each that
// it marks new. A node it gives nothing for keeps its shading.
struct TTileChange {
    bool Known = false;
    TColour Colour{0, 0, 0};
    bool New = false;
};
void PaintChanges(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles,
                  const std::function<TTileChange(uint32_t node)>& changeOf);

// The name (elided) on every file tile wide and tall enough to hold a line of it, and the
// names of large folders in a band at their top. `nameOf` gives a node's name.
void PaintTileNames(QImage& image, const TSizeTree& tree, const std::vector<TTile>& tiles,
                    const std::function<std::string(uint32_t node)>& nameOf);

// The whole picture: layout, cushions, legend and names, with the names of `tree`. The
// tree is its own: once laid out, its sizes are dropped (TSizeTree::DropSizes) before the
// painting, the moment that holds the most.
QImage PaintTreemap(TSizeTree tree, QSize size);
