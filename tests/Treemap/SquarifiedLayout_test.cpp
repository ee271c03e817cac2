// The squarified layout's invariants over a table of small trees, and the classic example
// of the method.
#include "SizeTreeText.h"

#include "Treemap/SquarifiedLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double Eps = 1e-6;

bool Inside(const TRect& inner, const TRect& outer)
{
    return inner.X >= outer.X - Eps && inner.Y >= outer.Y - Eps && inner.X + inner.W <= outer.X + outer.W + Eps &&
           inner.Y + inner.H <= outer.Y + outer.H + Eps;
}

// The shared width is the smaller right edge minus the larger left edge: negative when the
// rectangles are apart, 0 when they touch. Tiles spanning 0 to 3 and 3 to 6 give 3 - 3 = 0, so
// neighbours with a common edge do not count as overlapping.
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

// The 200 files of 1 byte share 1,500,200 bytes with two large ones, so in 160 by 100 each would
// get an area of about 0.011. The blank left before the closing brace is skipped by the parser.
std::string ManyTiny()
{
    std::string text = "{big:1000000 small{";
    for (int i = 0; i < 200; ++i)
        text += "t" + std::to_string(i) + ":1 ";
    return text + "} other:500000}";
}
// TCase keeps a bare pointer, so this text has to outlive the parameter table; c_str() of a
// temporary would dangle.
const std::string ManyTinyText = ManyTiny();

// The last number of a case is its NoTileNodes. With zero bytes these are a, b, c and f, b because
// its only child is empty. With tiny children they are the 200 t files, while their folder keeps
// its tile.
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
        // gtest takes only letters, digits and underscores here, so "folder's own bytes" becomes
        // "folder_s_own_bytes". Two cases must not end up with the same name.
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
    // The sizes add up to 24 = 6 * 4, so a byte is one unit of area. Tile 0 is the root, followed
    // by the seven files.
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
    // The last file is the narrowest: 1 byte in a strip 5/3 high is 0.6 wide, a ratio of about
    // 2.78.
    for (const TTile& tile : tiles) {
        const double ratio = std::max(tile.Rect.W / tile.Rect.H, tile.Rect.H / tile.Rect.W);
        EXPECT_LE(ratio, 3.0) << "node " << tile.Node;
    }
    // Children go largest first: equal sizes by name.
    EXPECT_EQ(tree.Name(tiles[1].Node), "a");
    EXPECT_EQ(tree.Name(tiles[2].Node), "b");
}

// Ties in the row's worst aspect ratio: a row takes the next child when that leaves its
// worst ratio no worse, so equal halves of a square lie in one row along its side (each
// the full width), and a tie later on fills that row before the next starts.
TEST(SquarifiedLayout, ATieTakesTheNextChildIntoTheRow)
{
    struct TExpected {
        const char* Name;
        TRect Rect;
    };
    struct TCase {
        const char* Tree;
        TRect Bounds;
        std::vector<TExpected> Tiles; // after the root's, in order
    };
    const TCase cases[] = {
        // Two equal halves of a square: one row of both, stacked along the left side.
        {"{a:1 b:1}", {0, 0, 1, 1}, {{"a", {0, 0, 1, 0.5}}, {"b", {0, 0.5, 1, 0.5}}}},
        {"{a:2 b:2}", {10, 20, 4, 4}, {{"a", {10, 20, 4, 2}}, {"b", {10, 22, 4, 2}}}},
        // Four equal quarters of a 2 by 1 rectangle: two rows of a tie each, squares of
        // two halves side by side.
        {"{a:2 b:2 c:2 d:2}",
         {0, 0, 2, 1},
         {{"a", {0, 0, 1, 0.5}}, {"b", {0, 0.5, 1, 0.5}}, {"c", {1, 0, 1, 0.5}}, {"d", {1, 0.5, 1, 0.5}}}},
        // A tall rectangle: the tie's row runs along the top, the rest below it.
        {"{a:2 b:2 c:2}", {0, 0, 2, 3}, {{"a", {0, 0, 1, 2}}, {"b", {1, 0, 1, 2}}, {"c", {0, 2, 2, 1}}}},
        // A square first, then a tie in the square that is left.
        {"{a:2 b:1 c:1}", {0, 0, 2, 1}, {{"a", {0, 0, 1, 1}}, {"b", {1, 0, 1, 0.5}}, {"c", {1, 0.5, 1, 0.5}}}},
        // In a folder: the same rule at every level.
        {"{x{a:1 b:1} y:2}",
         {0, 0, 2, 1},
         {{"x", {0, 0, 1, 1}}, {"a", {0, 0, 1, 0.5}}, {"b", {0, 0.5, 1, 0.5}}, {"y", {1, 0, 1, 1}}}},
    };
    for (const TCase& c : cases) {
        const TSizeTree tree = SizeTreeFromText(c.Tree);
        const std::vector<TTile> tiles = SquarifiedLayout(tree, c.Bounds, 0);
        ASSERT_EQ(tiles.size(), c.Tiles.size() + 1) << c.Tree;
        for (size_t i = 0; i < c.Tiles.size(); ++i) {
            const TTile& t = tiles[i + 1];
            const TExpected& e = c.Tiles[i];
            EXPECT_EQ(tree.Name(t.Node), e.Name) << c.Tree << ": tile " << i + 1;
            EXPECT_NEAR(t.Rect.X, e.Rect.X, Eps) << c.Tree << ": " << e.Name;
            EXPECT_NEAR(t.Rect.Y, e.Rect.Y, Eps) << c.Tree << ": " << e.Name;
            EXPECT_NEAR(t.Rect.W, e.Rect.W, Eps) << c.Tree << ": " << e.Name;
            EXPECT_NEAR(t.Rect.H, e.Rect.H, Eps) << c.Tree << ": " << e.Name;
        }
    }
}

constexpr int64_t EiB = int64_t{1} << 60;

// Every tile inside its parent's and the bounds, and each child's area its share of its
// parent's: its size over the larger of the folder's size and the sum of the folder's
// children, reckoned here in long double (the sizes of a tree past 2^63 bytes saturate at
// INT64_MAX). The own-area tiles take the rest of their folder.
void ExpectSharesInside(const TSizeTree& tree, TRect bounds)
{
    const std::vector<TTile> tiles = SquarifiedLayout(tree, bounds);
    ASSERT_FALSE(tiles.empty());
    const double tolerance = 1e-9 * bounds.Area();
    std::vector<size_t> open;
    for (size_t t = 0; t < tiles.size(); ++t) {
        const TTile& tile = tiles[t];
        EXPECT_TRUE(std::isfinite(tile.Rect.X) && std::isfinite(tile.Rect.Y) && std::isfinite(tile.Rect.W) &&
                    std::isfinite(tile.Rect.H));
        EXPECT_GE(tile.Rect.W, 0);
        EXPECT_GE(tile.Rect.H, 0);
        EXPECT_TRUE(Inside(tile.Rect, bounds)) << "tile " << t;
        open.resize(tile.Depth);
        if (tile.Depth == 0) {
            open.push_back(t);
            continue;
        }
        const TTile& parent = tiles[open.back()];
        EXPECT_TRUE(Inside(tile.Rect, parent.Rect)) << "tile " << t << " of node " << tile.Node;
        long double children = 0;
        for (uint32_t c = TSizeTree::FirstChild(parent.Node); c < tree.End(parent.Node); c = tree.NextSibling(c))
            children += tree.Size(c);
        const long double whole = std::max(children, static_cast<long double>(tree.Size(parent.Node)));
        if (!tile.OwnArea) {
            const double expected = static_cast<double>(parent.Rect.Area() * (tree.Size(tile.Node) / whole));
            EXPECT_NEAR(tile.Rect.Area(), expected, tolerance)
                << "node " << tile.Node << " (" << tree.Name(tile.Node) << ")";
            if (tree.IsFolder(tile.Node))
                open.push_back(t);
        }
    }
}

TEST(SquarifiedLayout, TotalsPastTwoToTheSixtyThirdShareTheirFolder)
{
    // 5, 4 and 1 EiB: 10 EiB, a root of INT64_MAX.
    TSizeTree three;
    three.OpenFolder("/sparse");
    three.AddFile("five.bin", 5 * EiB);
    three.AddFile("four.mkv", 4 * EiB);
    three.AddFile("one.mp3", 1 * EiB);
    three.CloseFolder();
    ASSERT_EQ(three.Size(0), INT64_MAX);
    ExpectSharesInside(three, {0, 0, 1000, 1000});
    const std::vector<TTile> tiles = SquarifiedLayout(three, {0, 0, 1000, 1000});
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_NEAR(tiles[1].Rect.Area(), 500000, 1e-3);
    EXPECT_NEAR(tiles[2].Rect.Area(), 400000, 1e-3);
    EXPECT_EQ(three.Name(tiles[3].Node), "one.mp3"); // the small file gets its share
    EXPECT_NEAR(tiles[3].Rect.Area(), 100000, 1e-3);

    // Saturated folders inside saturated folders, a folder whose scan total is INT64_MAX
    // with small children (its own area), and a large count of the largest files.
    TSizeTree nested;
    nested.OpenFolder("root");
    nested.OpenFolder("big");
    nested.AddFile("x", 5 * EiB);
    nested.AddFile("y", 5 * EiB);
    nested.OpenFolder("deeper");
    nested.AddFile("p", INT64_MAX);
    nested.AddFile("q", 3 * EiB);
    nested.CloseFolder();
    nested.CloseFolder();
    nested.OpenFolder("own");
    nested.AddFile("small", 1000);
    nested.CloseFolder(INT64_MAX);
    nested.OpenFolder("many");
    for (int i = 0; i < 300; ++i)
        nested.AddFile("m" + std::to_string(i), INT64_MAX);
    nested.CloseFolder();
    nested.AddFile("tiny", 1 * EiB);
    nested.CloseFolder();
    for (const TRect bounds : {TRect{0, 0, 1000, 1000}, TRect{5, 7, 1600, 1000}, TRect{0, 0, 3, 2000}})
        ExpectSharesInside(nested, bounds);
}

TEST(SquarifiedLayout, AChainOfAHundredThousandFoldersIsLaidOut)
{
    TSizeTree chain;
    for (int i = 0; i < 100000; ++i) {
        chain.OpenFolder("d");
        chain.AddFile("f", 1);
    }
    chain.AddFile("bottom", 100000);
    chain.CloseAll();
    const std::vector<TTile> tiles = SquarifiedLayout(chain, {0, 0, 64, 48});
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles.front().Depth, 0u);
    uint32_t deepest = 0;
    for (const TTile& tile : tiles)
        deepest = std::max(deepest, tile.Depth);
    EXPECT_GT(deepest, 90000u);
}

TEST(SquarifiedLayout, WorstAspectRatioOfARow)
{
    const double row[] = {6, 6};
    EXPECT_DOUBLE_EQ(WorstAspectRatio(row, 1, 4), 16.0 * 6 / 36); // one 6 in a side of 4: 4 by 1.5
    // Two 6s fill a strip 12 / 4 = 3 wide, each 2 high. Their 1.5 beats the 2.67 of one alone, so
    // the second joins the row.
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
    // The children of b sum to 6, and its scan total of 9 leaves 3 as its own; the root is then 10
    // + 9 + 0. End(2) is one past e, the last node under b.
    EXPECT_EQ(tree.Size(0), 19);
    EXPECT_EQ(tree.Size(2), 9);
    EXPECT_EQ(tree.OwnSize(2), 3);
    EXPECT_EQ(tree.End(2), 6u);
    EXPECT_EQ(tree.NextSibling(1), 2u);
    EXPECT_EQ(tree.Name(4), "d");
    EXPECT_EQ(tree.Kind(1), TFileKind::Other);

    // The sum stops at the largest value instead of wrapping round to a negative size.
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
    // The last dot belongs to the size in the label, and what follows it is no file ending.
    EXPECT_EQ(KindOfName("    0.1  README"), TFileKind::Other);
    EXPECT_EQ(KindOfName("x."), TFileKind::Other);
    EXPECT_EQ(KindOfName(".bashrc"), TFileKind::Other);
}

} // namespace
