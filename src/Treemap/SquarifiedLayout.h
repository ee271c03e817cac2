#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TSizeTree;

struct TRect {
    double X = 0, Y = 0, W = 0, H = 0;
    double Area() const { return W * H; }
    bool Contains(double x, double y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
};

// One laid-out node: its tree node, its depth below the root (0 for the root) and its
// rectangle. An own-area tile is the part of a folder's rectangle that none of its tiled
// children covers (the folder's own bytes and its children too small to show), at the
// depth of the folder's children.
struct TTile {
    uint32_t Node;
    uint32_t Depth;
    TRect Rect;
    bool OwnArea = false;
};

// The squarified treemap of `tree` in `bounds`: the root fills `bounds`, and each folder's
// children, largest first (equal sizes by name, then by order in the tree), fill its
// rectangle in rows along the rectangle's shorter side, a row taking the next child while
// that leaves the row's worst aspect ratio no worse (a tie takes the child). Every tile's
// area is its node's share of the root's size. Nodes of 0 bytes get no tile; children
// whose area would be under `minTileArea` get none either: their share, with the folder's
// own part, is laid out as one more child, the folder's own-area tile. Tiles come in
// pre-order: a folder before its children; the last tile that holds a point is the
// deepest. Folder tiles are covered exactly by the tiles of their children and their own
// area, and no tile reaches outside its folder's.
//
// Where sizes saturated at INT64_MAX (a folder whose children add up to more), each
// child's area is its share of the sum of the folder's children, reckoned in long double.
// The walk keeps a stack of its own: a chain of folders of any depth takes heap, not the
// calling thread's stack.
std::vector<TTile> SquarifiedLayout(const TSizeTree& tree, TRect bounds, double minTileArea = 1.0);
// The same for the subtree of node `root` (a zoomed treemap): `root` fills `bounds` at
// depth 0, and only its subtree gets tiles.
std::vector<TTile> SquarifiedLayout(const TSizeTree& tree, uint32_t root, TRect bounds, double minTileArea = 1.0);

// The worst aspect ratio (long side over short side) of a row of areas laid along a side
// of `sideLength`; the measure that the layout keeps low.
double WorstAspectRatio(const double* areas, size_t count, double sideLength);
