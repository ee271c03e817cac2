#include "Treemap/SquarifiedLayout.h"

#include "Treemap/TSizeTree.h"

#include <algorithm>

namespace {

struct TItem {
    double Area;
    uint32_t Node;
    bool OwnArea;
};

class TLayout {
public:
    TLayout(const TSizeTree& tree, double scale, double minTileArea)
        : FTree(tree)
        , FScale(scale)
        , FMinTileArea(minTileArea)
    {
    }

    void Folder(uint32_t folder, uint32_t depth, TRect rect);
    std::vector<TTile> Tiles;

private:
    void Squarify(std::vector<TItem>& items, TRect rect, uint32_t depth);
    void Place(const TItem& item, uint32_t depth, TRect rect);

    const TSizeTree& FTree;
    const double FScale;
    const double FMinTileArea;
    std::vector<double> FRowAreas;
};

void TLayout::Place(const TItem& item, uint32_t depth, TRect rect)
{
    Tiles.push_back({item.Node, depth, rect, item.OwnArea});
    if (!item.OwnArea && FTree.IsFolder(item.Node))
        Folder(item.Node, depth, rect);
}

void TLayout::Folder(uint32_t folder, uint32_t depth, TRect rect)
{
    std::vector<TItem> items;
    double shown = 0;
    for (uint32_t child = TSizeTree::FirstChild(folder); child < FTree.End(folder); child = FTree.NextSibling(child)) {
        const double area = static_cast<double>(FTree.Size(child)) * FScale;
        if (FTree.Size(child) > 0 && area >= FMinTileArea) {
            items.push_back({area, child, false});
            shown += area;
        }
    }
    std::stable_sort(items.begin(), items.end(), [this](const TItem& a, const TItem& b) {
        if (a.Area != b.Area)
            return a.Area > b.Area;
        return FTree.Name(a.Node) < FTree.Name(b.Node);
    });
    const double rest = rect.Area() - shown;
    if (rest > 0 && (items.empty() || rest >= 1e-9 * rect.Area())) {
        const TItem own{rest, folder, true};
        items.insert(std::upper_bound(items.begin(), items.end(), own,
                                      [](const TItem& a, const TItem& b) { return a.Area > b.Area; }),
                     own);
    }
    Squarify(items, rect, depth + 1);
}

void TLayout::Squarify(std::vector<TItem>& items, TRect rect, uint32_t depth)
{
    size_t first = 0;
    while (first < items.size()) {
        const bool wide = rect.W >= rect.H;
        const double side = wide ? rect.H : rect.W;
        // The row: the next items while each one improves the worst aspect ratio.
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
        // The last row takes what is left of the rectangle, so rounding leaves no gap.
        const bool lastRow = end == items.size();
        const double thickness = lastRow ? (wide ? rect.W : rect.H) : (side > 0 ? rowArea / side : 0);
        double offset = 0;
        for (size_t i = first; i < end; ++i) {
            const double length = i + 1 == end ? side - offset : (rowArea > 0 ? side * items[i].Area / rowArea : 0);
            const TRect tile = wide ? TRect{rect.X, rect.Y + offset, thickness, length}
                                    : TRect{rect.X + offset, rect.Y, length, thickness};
            offset += length;
            Place(items[i], depth, tile);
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

double WorstAspectRatio(const double* areas, size_t count, double sideLength)
{
    double sum = 0, smallest = areas[0], largest = areas[0];
    for (size_t i = 0; i < count; ++i) {
        sum += areas[i];
        smallest = std::min(smallest, areas[i]);
        largest = std::max(largest, areas[i]);
    }
    const double side2 = sideLength * sideLength, sum2 = sum * sum;
    if (smallest <= 0 || sum2 <= 0 || side2 <= 0)
        return 1e300;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

std::vector<TTile> SquarifiedLayout(const TSizeTree& tree, TRect bounds, double minTileArea)
{
    if (tree.Count() == 0 || tree.Size(0) <= 0 || bounds.Area() <= 0)
        return {};
    TLayout layout(tree, bounds.Area() / static_cast<double>(tree.Size(0)), minTileArea);
    layout.Tiles.push_back({0, 0, bounds});
    if (tree.IsFolder(0))
        layout.Folder(0, 0, bounds);
    return std::move(layout.Tiles);
}
