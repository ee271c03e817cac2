// The status line of a scanned tree's nodes: each kind of node with its figures from the
// exact sizes, its counts below it kept as folders finish and as commands delete, and its
// time from an lstat of the path it was scanned as.
#include "ScanFixture.h"

#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/StatusLine.h"
#include "DirdelfWindow/TTreeSizes.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int64_t Stamp = 1798842000; // 2027-01-01 22:20:00 UTC

// Gives the entry itself the fixed time, also when it is a symbolic link. A failed ASSERT returns
// from this helper only, so the test records the failure but its caller carries on.
void SetTime(const fs::path& path)
{
    const timespec times[2] = {{Stamp, 0}, {Stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Builds a small tree on disk, scans it into `tree` and lets `sizes` listen to the same scan, so
// each test starts from figures the scan itself reported.
class StatusLineTest : public ScanFolderTest {
protected:
    void SetUp() override
    {
        ScanFolderTest::SetUp();
        // The expected lines hold a clock time in UTC; tzset makes the C library take up the
        // changed zone.
        setenv("TZ", "UTC", 1);
        tzset();
        MakeFile(Root() / "sub/a.mp3", 3000);
        MakeFile(Root() / "sub/b.txt", 1000);
        MakeFile(Root() / "sub/deeper/c.o", 24);
        fs::create_directory(Root() / "empty");
        MakeFile(Root() / "linked", 500);
        fs::create_hard_link(Root() / "linked", Root() / "linked too");
        MakeFile(Root() / "huge.img", Huge); // sparse
        // Times are set once everything exists, because creating an entry changes the modification
        // time of the folder it goes into.
        for (const auto& entry : fs::recursive_directory_iterator(Root()))
            SetTime(entry.path());
        // The iterator yields what is below the root but not the root itself.
        SetTime(Root());
        TTreeApplier applier(tree, &sizes);
        ASSERT_EQ(ScanIntoSink(RootPath(), applier), "");
    }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
    }
    // The node whose label ends in `name`, depth first.
    TTreeNode* Find(std::string_view name) const
    {
        // Needs a tree with at least one node. Children are pushed in row order and popped from
        // the back, so the last row is searched first; names passed in should match a single
        // label's end.
        std::vector<TTreeNode*> stack{tree.GetFirstNode()};
        while (!stack.empty()) {
            TTreeNode* node = stack.back();
            stack.pop_back();
            if (node->Text().ends_with(name))
                return node;
            for (uint32_t row = 0; row < node->ChildCount(); ++row)
                stack.push_back(node->Child(row));
        }
        return nullptr;
    }
    std::string Line(std::string_view name) const
    {
        // A missing node becomes a text that no expected line equals, so the test fails with the
        // name instead of following a null pointer.
        const TTreeNode* node = Find(name);
        return node ? StatusLineOf(sizes, node, ScannedPath(sizes, node)) : "no node " + std::string(name);
    }
    // The 64-bit operand matters: the result, 1,649,267,441,664, does not fit in 32 bits.
    static constexpr int64_t Huge = int64_t{3} << 39; // 1.5 TiB
    // Declared before `sizes`, which is built on it and is destroyed first.
    TTreeModel tree;
    TTreeSizes sizes{tree};
};

TEST_F(StatusLineTest, EachKindOfNodeWithItsFigures)
{
    const std::string root = RootPath();
    const std::string when = " | ändrad 2027-01-01 22:20:00";
    // 3000 + 1000 + 24 + 500 + 500: the hard-linked file counts under both of its names.
    const int64_t total = Huge + 5024;
    ASSERT_EQ(sizes.Below(tree.GetFirstNode()).Bytes, total);
    // For a.mp3, 3000 / 1024 gives 2.93 KB and 3000 of sub's 4024 bytes gives 74.6 %. The 3 files
    // of sub include c.o one level further down.
    const std::pair<const char*, std::string> cases[] = {
        {"a.mp3", root + "sub/a.mp3 | 2.93 KB (3,000 byte) | 74.6 % av mappen, 0.0 % av hela trädet" + when},
        {"sub", root + "sub | 3.93 KB (4,024 byte) | 0.0 % av mappen, 0.0 % av hela trädet | 3 filer, 1 mapp" + when},
        {"deeper", root + "sub/deeper | 24 byte | 0.6 % av mappen, 0.0 % av hela trädet | 1 fil, 0 mappar" + when},
        {"empty", root + "empty | 0 byte | 0.0 % av mappen, 0.0 % av hela trädet | 0 filer, 0 mappar" + when},
        {"linked too", root + "linked too | 500 byte | 0.0 % av mappen, 0.0 % av hela trädet | 2 hårda länkar" + when},
        {"huge.img",
         root + "huge.img | 1.50 TB (1,649,267,441,664 byte) | 100.0 % av mappen, 100.0 % av hela trädet" + when},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(Line(name), text) << name;
    // The root: no parent; its own path as the scan was given it.
    EXPECT_EQ(StatusLineOf(sizes, tree.GetFirstNode(), ScannedPath(sizes, tree.GetFirstNode())),
              root + " | 1.50 TB (1,649,267,446,688 byte) | 100.0 % av hela trädet | 6 filer, 3 mappar" + when);
}

TEST_F(StatusLineTest, DeletesLowerTheCountsAndSizesAboveAndAGoneFileShowsNoTime)
{
    // Only the tree's node goes; the file stays on disk, so the folder's time is unchanged.
    tree.Delete(Find("c.o"));
    EXPECT_EQ(Line("deeper"), RootPath() + "sub/deeper | 0 byte | 0.0 % av mappen, 0.0 % av hela trädet | 0 filer, "
                                           "0 mappar | ändrad 2027-01-01 22:20:00");
    // 4024 - 24 bytes and one file fewer; the emptied "deeper" still counts as a folder.
    const TTreeSizes::TBelow sub = sizes.Below(Find("sub"));
    EXPECT_EQ(sub.Bytes, 4000);
    EXPECT_EQ(sub.Files, 2u);
    EXPECT_EQ(sub.Folders, 1u);
    tree.Delete(Find("sub"));
    // Deleting sub takes 4000 bytes, 2 files and 2 folders, itself and "deeper", from the root's
    // count, which leaves "empty" as the one folder.
    const TTreeSizes::TBelow root = sizes.Below(tree.GetFirstNode());
    EXPECT_EQ(root.Bytes, Huge + 1000);
    EXPECT_EQ(root.Files, 3u);
    EXPECT_EQ(root.Folders, 1u);
    // The file went from the disk after the scan: the lstat fails, no time is shown.
    fs::remove(Root() / "huge.img");
    // Size and shares still come from the scan; only the time needs the file on disk.
    EXPECT_EQ(Line("huge.img"), RootPath() + "huge.img | 1.50 TB (1,649,267,441,664 byte) | 100.0 % av mappen, "
                                             "100.0 % av hela trädet");
}

} // namespace
