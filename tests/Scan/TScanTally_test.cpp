// A scan's tally: the figures and the open folder at each point of the changes, the changes
// passed on unchanged, and the total once the root is finished (also under disk usage,
// where the root's total holds the folders' own blocks).
#include "ScanFixture.h"

#include "Scan/TScanTally.h"

#include <gtest/gtest.h>

TEST(ScanTally, FiguresAndOpenFolderAsTheChangesPass)
{
    const std::vector<TChange> changes = {
        {'R', "/r/"},     {'F', "a", 10},       {'D', "sub"},  {'F', "b", INT64_MAX}, {'D', "deeper"},
        {'E', {}, 0, 13}, {'E', {}, INT64_MAX}, {'F', "c", 5}, {'E', {}, INT64_MAX},
    };
    const struct {
        size_t Count;
        uint64_t Files, Folders;
        int64_t Bytes;
        const char* Open;
        bool Finished;
    } points[] = {
        {1, 0, 0, 0, "/r/", false},
        {3, 1, 1, 10, "/r/sub/", false},
        {5, 2, 2, INT64_MAX, "/r/sub/deeper/", false}, // the sum saturates
        {6, 2, 2, INT64_MAX, "/r/sub/", false},        // an unlistable folder finishes too
        {8, 3, 2, INT64_MAX, "/r/", false},
        {9, 3, 2, INT64_MAX, "", true},
    };
    for (const auto& p : points) {
        TRecordingSink inner;
        TScanTally tally(inner);
        Replay(changes, p.Count, tally);
        EXPECT_EQ(inner.Changes, std::vector<TChange>(changes.begin(), changes.begin() + long(p.Count)));
        EXPECT_EQ(tally.Files(), p.Files) << p.Count;
        EXPECT_EQ(tally.Folders(), p.Folders) << p.Count;
        EXPECT_EQ(tally.Entries(), p.Files + p.Folders);
        EXPECT_EQ(tally.Bytes(), p.Bytes) << p.Count;
        EXPECT_EQ(tally.OpenFolder(), p.Open) << p.Count;
        EXPECT_EQ(tally.Finished(), p.Finished) << p.Count;
        EXPECT_EQ(tally.RootPath(), "/r/");
    }
}

TEST_F(ScanFolderTest, TallyTotalIsTheRootsUnderDiskUsage)
{
    std::ofstream(Root() / "written.dat", std::ios::binary) << std::string(8192, 'x');
    std::filesystem::create_directory(Root() / "sub");
    TRecordingSink inner;
    TScanTally tally(inner);
    TScanOptions options;
    options.DiskUsage = true;
    ASSERT_EQ(ScanIntoSink(RootPath(), tally, options), "");
    ASSERT_TRUE(tally.Finished());
    EXPECT_EQ(tally.Total(), inner.Changes.back().Bytes);
    EXPECT_GT(tally.Total(), tally.Bytes()); // the folders' own blocks
    EXPECT_EQ(tally.Files(), 1u);
    EXPECT_EQ(tally.Folders(), 1u);
}
