// The squarified layout's invariants over a table of small trees, and the classic example
// of the method.
#include "SizeTreeText.h"

#include "Treemap/SquarifiedLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

constexpr double Eps = 1e-6;

bool Inside(const TRect& inner, const TRect& outer)
{
    return inner.X >= outer.X - Eps && inner.Y >= outer.Y - Eps && inner.X + inner.W <= outer.X + outer.W + Eps &&
           inner.Y + inner.H <= outer.Y + outer.H + Eps;
}

bool Overlap(const TRect& a, const TRect& b)
{
    return std::min(a.X + a.W, b.X + b.W) - std::max(a.X, b.X) > Eps &&
           std::min(a.Y + a.H, b.Y + b.H) - std::max(a.Y, b.Y) > Eps;
}

struct TCase {
    const char* Name;
    const char* Tree;
    TRect Bounds;
    size_t NoTileNodes; // nodes of the tree left without a tile (0 bytes or too small)
};

class LayoutInvariants : public testing::TestWithParam<TCase> {};

TEST_P(LayoutInvariants, AreasContainmentCoverAndNoOverlap)
{
    const TCase& c = GetParam();
    const TSizeTree tree = SizeTreeFromText(c.Tree);
    const std::vector<TTile> tiles = SquarifiedLayout(tree, c.Bounds);
    ASSERT_FALSE(tiles.empty());
    const double scale = c.Bounds.Area() / static_cast<double>(tree.Size(0));

    // Each tile's parent is the last folder tile one level up; children and own areas of a
    // folder lie inside it, do not overlap, and cover it exactly.
    std::vector<size_t> open;
    std::map<size_t, std::vector<size_t>> children;
    size_t nodeTiles = 0;
    for (size_t t = 0; t < tiles.size(); ++t) {
        const TTile& tile = tiles[t];
        open.resize(tile.Depth);
        if (tile.Depth > 0) {
            ASSERT_FALSE(open.empty());
            const TTile& parent = tiles[open.back()];
            EXPECT_TRUE(Inside(tile.Rect, parent.Rect)) << c.Name << ": tile " << t;
            children[open.back()].push_back(t);
        }
        if (tile.OwnArea) { // its area is what the folder's tiled children leave: see the cover below
            EXPECT_EQ(tile.Node, tiles[open.back()].Node);
            continue;
        }
        ++nodeTiles;
        EXPECT_GT(tree.Size(tile.Node), 0);
        EXPECT_NEAR(tile.Rect.Area(), static_cast<double>(tree.Size(tile.Node)) * scale, 1e-9 * c.Bounds.Area())
            << c.Name << ": area of node " << tile.Node;
        if (tree.IsFolder(tile.Node))
            open.push_back(t);
    }
    EXPECT_EQ(nodeTiles + c.NoTileNodes, tree.Count()) << c.Name;
    for (const auto& [folder, kids] : children) {
        double covered = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            covered += tiles[kids[i]].Rect.Area();
            for (size_t j = i + 1; j < kids.size(); ++j)
                EXPECT_FALSE(Overlap(tiles[kids[i]].Rect, tiles[kids[j]].Rect))
                    << c.Name << ": " << kids[i] << ", " << kids[j];
        }
        EXPECT_NEAR(covered, tiles[folder].Rect.Area(), 1e-6 * c.Bounds.Area()) << c.Name << ": folder tile " << folder;
    }
}

std::string ManyTiny()
{
    std::string text = "{big:1000000 small{";
    for (int i = 0; i < 200; ++i)
        text += "t" + std::to_string(i) + ":1 ";
    return text + "} other:500000}";
}
const std::string ManyTinyText = ManyTiny();

INSTANTIATE_TEST_SUITE_P(
    Trees, LayoutInvariants,
    testing::Values(TCase{"one file", "{a:7}", {0, 0, 100, 50}, 0},
                    TCase{"flat", "{a:6 b:6 c:4 d:3 e:2 f:2 g:1}", {0, 0, 600, 400}, 0},
                    TCase{"nested", "{a:10 b{c:5 d{e:1 f:2} g:7} h:3}", {10, 20, 300, 200}, 0},
                    TCase{"zero bytes get no tile", "{a:0 b{c:0} d:4 e{f:0 g:3}}", {0, 0, 64, 64}, 4},
                    TCase{"equal sizes", "{a:1 b:1 c:1 d:1 e:1 f:1 g:1 h:1 i:1}", {0, 0, 90, 10}, 0},
                    TCase{"tall bounds", "{a:9 b:5 c{d:3 e:3} f:1}", {0, 0, 20, 500}, 0},
                    TCase{"folder's own bytes", "{a:10 b{c:5 =9} =30}", {0, 0, 100, 100}, 0},
                    TCase{"tiny children merge into their folder", ManyTinyText.c_str(), {0, 0, 160, 100}, 200}),
    [](const testing::TestParamInfo<TCase>& info) {
        std::string name;
        for (const char* p = info.param.Name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(SquarifiedLayout, TinyChildrenAreTheirFolderOwnArea)
{
    const TSizeTree tree = SizeTreeFromText(ManyTinyText);
    const std::vector<TTile> tiles = SquarifiedLayout(tree, {0, 0, 160, 100});
    const auto small =
        std::find_if(tiles.begin(), tiles.end(), [&](const TTile& t) { return tree.Name(t.Node) == "small"; });
    ASSERT_NE(small, tiles.end());
    EXPECT_NEAR(small->Rect.Area(), 200 * 16000.0 / 1500200, 1e-9);
    const TTile& own = *(small + 1);
    EXPECT_TRUE(own.OwnArea);
    EXPECT_EQ(own.Node, small->Node);
    EXPECT_NEAR(own.Rect.Area(), small->Rect.Area(), 1e-9);
}

TEST(SquarifiedLayout, PaperExampleRowsAndAspectRatios)
{
    // Bruls, Huizing and van Wijk's example: 6, 6, 4, 3, 2, 2, 1 in a 6 by 4 rectangle.
    const TSizeTree tree = SizeTreeFromText("{a:6 b:6 c:4 d:3 e:2 f:2 g:1}");
    const std::vector<TTile> tiles = SquarifiedLayout(tree, {0, 0, 6, 4});
    ASSERT_EQ(tiles.size(), 8u);
    // The first row: the two 6s, stacked along the shorter (left) side, each 3 by 2.
    EXPECT_NEAR(tiles[1].Rect.X, 0, Eps);
    EXPECT_NEAR(tiles[1].Rect.Y, 0, Eps);
    EXPECT_NEAR(tiles[1].Rect.W, 3, Eps);
    EXPECT_NEAR(tiles[1].Rect.H, 2, Eps);
    EXPECT_NEAR(tiles[2].Rect.Y, 2, Eps);
    // The second row: 4 and 3 side by side along the top of the 3 by 4 rest.
    EXPECT_NEAR(tiles[3].Rect.X, 3, Eps);
    EXPECT_NEAR(tiles[4].Rect.Y, 0, Eps);
    EXPECT_NEAR(tiles[3].Rect.H, 7.0 / 3, Eps);
    for (const TTile& tile : tiles) {
        const double ratio = std::max(tile.Rect.W / tile.Rect.H, tile.Rect.H / tile.Rect.W);
        EXPECT_LE(ratio, 3.0) << "node " << tile.Node;
    }
    // Children go largest first: equal sizes by name.
    EXPECT_EQ(tree.Name(tiles[1].Node), "a");
    EXPECT_EQ(tree.Name(tiles[2].Node), "b");
}

TEST(SquarifiedLayout, WorstAspectRatioOfARow)
{
    const double row[] = {6, 6};
    EXPECT_DOUBLE_EQ(WorstAspectRatio(row, 1, 4), 16.0 * 6 / 36); // one 6 in a side of 4: 4 by 1.5
    EXPECT_DOUBLE_EQ(WorstAspectRatio(row, 2, 4), 1.5);
}

TEST(SquarifiedLayout, EmptyOrZeroTreeHasNoTiles)
{
    EXPECT_TRUE(SquarifiedLayout(TSizeTree(), {0, 0, 10, 10}).empty());
    EXPECT_TRUE(SquarifiedLayout(SizeTreeFromText("{a:0}"), {0, 0, 10, 10}).empty());
    EXPECT_TRUE(SquarifiedLayout(SizeTreeFromText("{a:5}"), {0, 0, 0, 10}).empty());
}

TEST(SizeTree, SizesSumUpAndScanTotalsAddOwnBytes)
{
    const TSizeTree tree = SizeTreeFromText("{a:10 b{c:5 d{e:1} =9} f:0}");
    // root a b c d e f
    ASSERT_EQ(tree.Count(), 7u);
    EXPECT_EQ(tree.Size(0), 19);
    EXPECT_EQ(tree.Size(2), 9);
    EXPECT_EQ(tree.OwnSize(2), 3);
    EXPECT_EQ(tree.End(2), 6u);
    EXPECT_EQ(tree.NextSibling(1), 2u);
    EXPECT_EQ(tree.Name(4), "d");
    EXPECT_EQ(tree.Kind(1), TFileKind::Other);

    TSizeTree big;
    big.OpenFolder("r");
    big.AddFile("x", INT64_MAX);
    big.AddFile("y", 5);
    big.CloseFolder();
    EXPECT_EQ(big.Size(0), INT64_MAX);
}

TEST(FileKind, EndingsInAnyCase)
{
    EXPECT_EQ(KindOfName("Låt.MP3"), TFileKind::Audio);
    EXPECT_EQ(KindOfName("film.mkv"), TFileKind::Video);
    EXPECT_EQ(KindOfName("a.tar.gz"), TFileKind::Archive);
    EXPECT_EQ(KindOfName("main.cpp"), TFileKind::SourceCode);
    EXPECT_EQ(KindOfName("   0,1  bild.JPG"), TFileKind::Image); // a tree label
    EXPECT_EQ(KindOfName("README"), TFileKind::Other);
    EXPECT_EQ(KindOfName("    0.1  README"), TFileKind::Other);
    EXPECT_EQ(KindOfName("x."), TFileKind::Other);
    EXPECT_EQ(KindOfName(".bashrc"), TFileKind::Other);
}

} // namespace
