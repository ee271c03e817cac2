#include "Treemap/SquarifiedLayout.h"

#include "Treemap/TSizeTree.h"

#include <algorithm>
#include <cmath>

namespace {

struct TItem {
    double Area;
    uint32_t Node;
    // True for the part of a folder that its shown children do not cover; Node is then the folder
    // itself.
    bool OwnArea;
};

// An item with the rectangle its folder's rows gave it, waiting to become a tile.
struct TPlaced {
    TItem Item;
    TRect Rect;
};

// A folder being laid out: its children's placements, FPlaced[Begin, End), of which those
// from Next on are still to become tiles (and, if folders, to be laid out in turn), at
// `Depth`; `Scale` is the area of a byte among them.
struct TFrame {
    size_t Begin, Next, End;
    uint32_t Depth;
    double Scale;
};

// The layout walks the tree with a stack of its own, not by calling itself per level, so
// that a chain of folders as deep as a file system holds needs no more than the heap.
class TLayout {
public:
    TLayout(const TSizeTree& tree, double minTileArea)
        : FTree(tree)
        , FMinTileArea(minTileArea)
    {
    }

    // The tiles below `root`, laid out in `rect` at `scale` (the area of one byte).
    void Run(uint32_t root, TRect rect, double scale);
    std::vector<TTile> Tiles;

private:
    void Open(uint32_t folder, uint32_t depth, TRect rect, double scale);
    void Squarify(TRect rect);

    const TSizeTree& FTree;
    const double FMinTileArea;
    std::vector<TItem> FItems; // the children of the folder being opened
    std::vector<double> FRowAreas;
    std::vector<TPlaced> FPlaced; // the open folders' placements, the deepest last
    std::vector<TFrame> FFrames;  // the open folders, from the root down
};

void TLayout::Run(uint32_t root, TRect rect, double scale)
{
    Open(root, 0, rect, scale);
    while (!FFrames.empty()) {
        TFrame& frame = FFrames.back();
        if (frame.Next == frame.End) {
            FPlaced.resize(frame.Begin);
            FFrames.pop_back();
            continue;
        }
        const TPlaced placed = FPlaced[frame.Next++];
        const uint32_t depth = frame.Depth;
        const double childScale = frame.Scale;
        Tiles.push_back({placed.Item.Node, depth, placed.Rect, placed.Item.OwnArea});
        if (!placed.Item.OwnArea && FTree.IsFolder(placed.Item.Node))
            Open(placed.Item.Node, depth, placed.Rect, childScale); // `frame` is stale from here
    }
}

// Lays out the children of `folder` (at `depth`, in `rect`, `scale` the area of a byte
// there) and puts them on the stack as a new frame.
void TLayout::Open(uint32_t folder, uint32_t depth, TRect rect, double scale)
{
    // A folder's size is the sum of its children's or more, unless that sum passed
    // INT64_MAX, where the sizes saturate (AddSizes): the children then share the folder's
    // area in proportion to their sum, reckoned in a wider type, so that they never
    // overfill it.
    long double children = 0;
    for (uint32_t child = TSizeTree::FirstChild(folder); child < FTree.End(folder); child = FTree.NextSibling(child))
        children += static_cast<long double>(FTree.Size(child));
    const long double folderSize = static_cast<long double>(FTree.Size(folder));
    if (children > folderSize)
        scale = static_cast<double>(static_cast<long double>(scale) * folderSize / children);

    FItems.clear();
    double shown = 0;
    for (uint32_t child = TSizeTree::FirstChild(folder); child < FTree.End(folder); child = FTree.NextSibling(child)) {
        const double area = static_cast<double>(FTree.Size(child)) * scale;
        if (FTree.Size(child) > 0 && area >= FMinTileArea) {
            FItems.push_back({area, child, false});
            shown += area;
        }
    }
    std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) {
        if (a.Area != b.Area)
            return a.Area > b.Area;
        return FTree.Name(a.Node) < FTree.Name(b.Node);
    });
    const double rest = rect.Area() - shown;
    if (rest > 0 && (FItems.empty() || rest >= 1e-9 * rect.Area())) {
        const TItem own{rest, folder, true};
        FItems.insert(std::upper_bound(FItems.begin(), FItems.end(), own,
                                       [](const TItem& a, const TItem& b) { return a.Area > b.Area; }),
                      own);
    }
    const size_t begin = FPlaced.size();
    Squarify(rect);
    FFrames.push_back({begin, begin, FPlaced.size(), depth + 1, scale});
}

// FItems in rows in `rect`, appended to FPlaced.
void TLayout::Squarify(TRect rect)
{
    const std::vector<TItem>& items = FItems;
    size_t first = 0;
    while (first < items.size()) {
        const bool wide = rect.W >= rect.H;
        const double side = wide ? rect.H : rect.W;
        // The row: the next items while each one leaves the worst aspect ratio no worse.
        FRowAreas.assign(1, items[first].Area);
        double worst = WorstAspectRatio(FRowAreas.data(), 1, side);
        size_t end = first + 1;
        for (; end < items.size(); ++end) {
            FRowAreas.push_back(items[end].Area);
            const double next = WorstAspectRatio(FRowAreas.data(), FRowAreas.size(), side);
            if (next > worst) {
                FRowAreas.pop_back();
                break;
            }
            worst = next;
        }
        double rowArea = 0;
        for (double a : FRowAreas)
            rowArea += a;
        // The last row takes what is left of the rectangle, so rounding leaves no gap; no
        // row takes more than is left, so rounding never puts a tile outside its folder.
        const bool lastRow = end == items.size();
        const double left = wide ? rect.W : rect.H;
        const double thickness = lastRow ? left : std::min(left, side > 0 ? rowArea / side : 0);
        double offset = 0;
        for (size_t i = first; i < end; ++i) {
            const double length = i + 1 == end ? side - offset : (rowArea > 0 ? side * items[i].Area / rowArea : 0);
            const TRect tile = wide ? TRect{rect.X, rect.Y + offset, thickness, length}
                                    : TRect{rect.X + offset, rect.Y, length, thickness};
            offset += length;
            FPlaced.push_back({items[i], tile});
        }
        if (wide) {
            rect.X += thickness;
            rect.W = std::max(0.0, rect.W - thickness);
        } else {
            rect.Y += thickness;
            rect.H = std::max(0.0, rect.H - thickness);
        }
        first = end;
    }
}

} // namespace

// A row is sum / side thick and a tile in it area * side / sum long, so the ratio is extreme at
// the largest or smallest area. `count` must be at least 1.
double WorstAspectRatio(const double* areas, size_t count, double sideLength)
{
    double sum = 0, smallest = areas[0], largest = areas[0];
    for (size_t i = 0; i < count; ++i) {
        sum += areas[i];
        smallest = std::min(smallest, areas[i]);
        largest = std::max(largest, areas[i]);
    }
    const double side2 = sideLength * sideLength, sum2 = sum * sum;
    // Avoids dividing by zero. With a side of 0 the result never gets worse, so Squarify puts all
    // remaining items in one row.
    if (smallest <= 0 || sum2 <= 0 || side2 <= 0)
        return 1e300;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

std::vector<TTile> SquarifiedLayout(const TSizeTree& tree, TRect bounds, double minTileArea)
{
    return SquarifiedLayout(tree, 0, bounds, minTileArea);
}

std::vector<TTile> SquarifiedLayout(const TSizeTree& tree, uint32_t root, TRect bounds, double minTileArea)
{
    const bool finite =
        std::isfinite(bounds.X) && std::isfinite(bounds.Y) && std::isfinite(bounds.W) && std::isfinite(bounds.H);
    if (root >= tree.Count() || tree.Size(root) <= 0 || !finite || !(bounds.W > 0 && bounds.H > 0) ||
        !std::isfinite(bounds.Area()))
        return {};
    TLayout layout(tree, minTileArea);
    layout.Tiles.push_back({root, 0, bounds});
    if (tree.IsFolder(root))
        layout.Run(root, bounds, bounds.Area() / static_cast<double>(tree.Size(root)));
    return std::move(layout.Tiles);
}
