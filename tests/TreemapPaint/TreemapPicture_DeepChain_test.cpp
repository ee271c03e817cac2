// A chain of folders far deeper than a thread's stack could take one call a level for:
// laid out, written as SVG and painted on a thread of a small stack, as the treemap
// window's pool thread is, and quickly.
#include "Treemap/SquarifiedLayout.h"
#include "Treemap/TSizeTree.h"
#include "Treemap/TreemapSvg.h"
#include "TreemapPaint/TreemapPicture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <functional>
#include <sstream>

namespace {

// Runs `work` on a thread of its own with a stack of `stackBytes`, and waits for it.
void RunOnStack(size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    const auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// 100,000 folders, one in the other, each with a file of a byte beside the next folder,
// and a larger file at the bottom.
TSizeTree Chain(int depth)
{
    TSizeTree tree;
    tree.Reserve(2 * size_t(depth) + 1);
    tree.OpenFolder("/chain");
    for (int i = 1; i < depth; ++i) {
        tree.AddFile("f.mp3", 1);
        tree.OpenFolder("d");
    }
    tree.AddFile("bottom.mkv", depth);
    tree.CloseAll();
    return tree;
}

TEST(TreemapDeepChain, LaidOutWrittenAndPaintedOnASmallStack)
{
    constexpr int Depth = 100000;
    const auto start = std::chrono::steady_clock::now();
    const TSizeTree tree = Chain(Depth);
    const QSize size(96, 72);

    size_t tileCount = 0, svgBytes = 0, folderGroups = 0;
    uint32_t deepest = 0;
    QImage picture;
    RunOnStack(256 * 1024, [&] {
        const std::vector<TTile> tiles = SquarifiedLayout(tree, TreemapArea(size));
        tileCount = tiles.size();
        for (const TTile& tile : tiles)
            deepest = std::max(deepest, tile.Depth);
        std::ostringstream svg;
        WriteTreemapSvg(svg, tree, tiles, size.width(), size.height(), [](int64_t b) { return std::to_string(b); });
        const std::string text = svg.str();
        svgBytes = text.size();
        for (size_t at = text.find("<g "); at != std::string::npos; at = text.find("<g ", at + 1))
            ++folderGroups;
        picture = PaintTreemap(tree, size); // the layout, cushions, legend and names
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(deepest, uint32_t(Depth)); // the bottom file, a level below the deepest folder
    EXPECT_GT(tileCount, size_t(Depth));
    EXPECT_EQ(folderGroups, size_t(Depth));
    EXPECT_LT(svgBytes, size_t(Depth) * 200); // bytes a level, not the path's length a level
    EXPECT_EQ(picture.size(), size);
    EXPECT_LT(seconds, 10.0);
}

} // namespace
