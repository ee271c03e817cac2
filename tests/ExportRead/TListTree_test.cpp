// The list tree: lines in any order give one sequence of changes; the common root; the
// same path twice; the paths it refuses; what the replay counts with each option.
#include "ExportRead/TListTree.h"

#include "ListWords.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds a TListTree from lines held in memory and checks the changes its replay sends to a sink,
// or the error that Add throws. Lines go in through Add in the order given, and Replay runs once
// after the last of them. Replayed covers the accepted lists and Refused the rejected ones. A
// TLine left at its defaults is an empty file, unless its path ends in a slash.
struct TLine {
    std::string Path;
    int64_t Bytes = 0;
    int64_t Disk = 0;
    bool Folder = false;
    uint64_t Inode = 0;
    uint64_t Links = 0;
};

TWordList Replayed(const std::vector<TLine>& lines, const TScanOptions& options = {})
{
    TListTree tree;
    // The facts are passed by position and start with the folder flag, whereas TLine has it after
    // the two sizes. Swapping the order here could compile and still put values in the wrong
    // fields.
    for (const TLine& line : lines)
        tree.Add(line.Path, {line.Folder, line.Bytes, line.Disk, line.Inode, line.Links, 0});
    TListWords sink;
    tree.Replay(sink, options);
    return sink.Words;
}

// No replay takes place, so a refusal must come from Add itself. Any exception other than
// TListPathError escapes and fails the test.
std::string Refused(const std::vector<std::string>& paths)
{
    TListTree tree;
    try {
        for (const std::string& path : paths)
            tree.Add(path, {});
    } catch (const TListPathError& e) {
        return e.what();
    }
    return "taken";
}

TEST(ListTree, LinesInAnyOrderGiveOneDepthFirstSequence)
{
    // Folders b and y have no line of their own and must be made from the paths below them. The
    // totals add up as y = 2, b = 5 + 2 = 7 and the root 1 + 7 + 0 = 8.
    std::vector<TLine> lines = {
        {"/d/p/b/x", 5}, {"/d/p/a", 1}, {"/d/p/b/y/z", 2}, {"/d/p/c/", 0, 0, true}, {"/d/p", 0, 0, true}};
    const TWordList expected = {"R:/d/p/", "F:a=1", "D:b", "F:x=5", "D:y", "F:z=2", "E=2", "E=7", "D:c", "E=0", "E=8"};
    // next_permutation visits all 120 orders only when it starts from the sorted one, and it must
    // use the same comparison as the sort.
    std::sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) { return a.Path < b.Path; });
    do {
        ASSERT_EQ(Replayed(lines), expected);
    } while (std::next_permutation(lines.begin(), lines.end(),
                                   [](const TLine& a, const TLine& b) { return a.Path < b.Path; }));
}

TEST(ListTree, TheCommonFolderBecomesTheRoot)
{
    // Without a line of its own, a folder that holds a single folder is passed through to the
    // deepest common one; a lone file gives its parent. Repeated slashes and "." parts are dropped
    // before paths are compared, and relative paths with nothing in common get "./".
    struct TCase {
        std::vector<TLine> Lines;
        std::string Root;
    } cases[] = {
        {{{"/gpfs/fs1/p/a", 1}, {"/gpfs/fs1/p/s/b", 1}}, "R:/gpfs/fs1/p/"},
        {{{"/gpfs/fs1/p/only", 1}}, "R:/gpfs/fs1/p/"},
        // A folder with a line of its own is the root, even with one folder in it.
        {{{"/d", 0, 0, true}, {"/d/e/f", 1}}, "R:/d/"},
        {{{"/", 0, 0, true}, {"/user/x", 1}}, "R:/"},
        {{{"//a//./b/c", 1}, {"/a/b/d", 1}}, "R:/a/b/"},
        {{{"proj/a", 1}, {"proj/b/c", 1}}, "R:proj/"},
        {{{"./a", 1}, {"b", 1}}, "R:./"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines.front().Path);
        EXPECT_EQ(Replayed(c.Lines).front(), c.Root);
    }
}

TEST(ListTree, TheLaterLineOfAPathWins)
{
    // The second line for "a" replaces the first instead of adding to it: 9 + 1 = 10.
    EXPECT_EQ(Replayed({{"/r/a", 5}, {"/r/b", 1}, {"/r/a", 9}}), (TWordList{"R:/r/", "F:a=9", "F:b=1", "E=10"}));
    // A folder made for its entries, then listed itself, is one folder.
    EXPECT_EQ(Replayed({{"/r/s/x", 1}, {"/r/s", 0, 0, true}, {"/r/t", 2}}),
              (TWordList{"R:/r/", "D:s", "F:x=1", "E=1", "F:t=2", "E=3"}));
}

TEST(ListTree, PathsThatNameNoOneTreeAreRefused)
{
    // A trailing slash makes a path a folder, which is how "/r/d/" and "/r/d" conflict. The NUL
    // case passes its length of 6, since the string would otherwise end at the NUL.
    struct TCase {
        std::vector<std::string> Paths;
        std::string Error;
    } cases[] = {
        {{"/r/f", "/r/f/g"}, "'/r/f' is listed as a file and has entries below it"},
        {{"/r/f/g", "/r/f"}, "'/r/f' is listed as a file and has entries below it"},
        {{"/r/d/", "/r/d"}, "'/r/d' is listed as a folder and as a file"},
        {{"/r/f", "/r/f/"}, "'/r/f/' is listed as a file and as a folder"},
        {{"/r/a", "r/b"}, "'r/b' is relative, the paths before it absolute"},
        {{"r/b", "/r/a"}, "'/r/a' is absolute, the paths before it relative"},
        {{"/r/../etc"}, "'/r/../etc' has a \"..\" in it"},
        {{""}, "an empty path"},
        {{std::string("/r/a\0b", 6)}, "a path with a NUL byte"},
        {{"/r/" + std::string(70000, 'n')}, "has a name longer than 65535 bytes"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Paths.back().substr(0, 20));
        EXPECT_NE(Refused(c.Paths).find(c.Error), std::string::npos) << Refused(c.Paths);
    }
}

TEST(ListTree, TheReplayCountsAsAScanWithTheSameOptions)
{
    // The size of "big" makes the root's sum exceed int64_t, so the total is expected to stop at
    // INT64_MAX instead of wrapping.
    const std::vector<TLine> lines = {
        {"/r", 4096, 4096, true}, {"/r/a", 10, 4096, false, 7, 2}, {"/r/s/b", 10, 4096, false, 7, 2},
        {"/r/s", 0, 4096, true},  {"/r/.cache/c", 100, 8192},      {"/r/sparse", 1 << 20, 0},
        {"/r/big", INT64_MAX, 0},
    };
    EXPECT_EQ(Replayed(lines), (TWordList{"R:/r/", "F:a=10", "F:big=" + std::to_string(INT64_MAX), "D:s", "F:b=10",
                                          "E=10", "F:sparse=1048576", "E=" + std::to_string(INT64_MAX)}));
    TScanOptions dots;
    dots.DotFolders = true;
    EXPECT_EQ(Replayed(lines, dots)[1], "D:.cache");
    // Disk usage: the inode of two links once, every folder's own blocks, dot-folders too.
    TScanOptions disk;
    disk.DiskUsage = true;
    // "/r/.cache" has no line and so no blocks of its own. The root's total is 4096 of its own +
    // 8192 for .cache + 4096 for a + 4096 for s = 20480.
    EXPECT_EQ(Replayed(lines, disk), (TWordList{"R:/r/", "D:.cache", "F:c=8192", "E=8192", "F:a=4096", "F:big=0", "D:s",
                                                "F:b=0", "E=4096", "F:sparse=0", "E=20480"}));
}

} // namespace
