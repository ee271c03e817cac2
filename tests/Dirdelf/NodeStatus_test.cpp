// The status line's texts: sizes in their unit and in bytes with the locale's separators,
// shares, counts in the singular and the plural, and the parts each kind of node shows.
#include "Dirdelf/NodeStatus.h"

#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Swedish separators (a no-break space between the groups) and the local time as UTC.
class NodeStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLocaleSettings swedish;
        swedish.DecimalSeparator = ",";
        swedish.ThousandSeparator = Nbsp;
        SetLocaleSettings(swedish);
        const char* tz = std::getenv("TZ");
        FSavedTz = tz ? tz : "";
        FHadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        SetLocaleSettings(TLocaleSettings{});
        if (FHadTz)
            setenv("TZ", FSavedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static constexpr const char* Nbsp = "\u00a0";
    // `text` with each "_" as the no-break space.
    static std::string S(std::string text)
    {
        for (size_t at; (at = text.find('_')) != std::string::npos;)
            text.replace(at, 1, Nbsp);
        return text;
    }
    std::string FSavedTz;
    bool FHadTz = false;
};

TEST_F(NodeStatusTest, SizesInTheirUnitAndInBytes)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 byte"},
        {1023, "1_023 byte"},
        {1024, "1,00 KB (1_024 byte)"},
        {1048575, "1,00 MB (1_048_575 byte)"}, // would round to "1 024,00 KB"
        {1048560, "1_023,98 KB (1_048_560 byte)"},
        {1048576, "1,00 MB (1_048_576 byte)"},
        {2862594227, "2,67 GB (2_862_594_227 byte)"},
        {int64_t{3} << 40, "3,00 TB (3_298_534_883_328 byte)"},
        {INT64_MAX, "8,00 EB (9_223_372_036_854_775_807 byte)"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SizeWithBytes(bytes), S(text)) << bytes;
}

TEST_F(NodeStatusTest, SharesAndCounts)
{
    EXPECT_EQ(ShareText(1, 3), "33,3 %");
    EXPECT_EQ(ShareText(5, 5), "100,0 %");
    EXPECT_EQ(ShareText(0, 0), "0,0 %");
    EXPECT_EQ(ShareText(INT64_MAX, INT64_MAX), "100,0 %");
    EXPECT_EQ(FilesText(1), "1 fil");
    EXPECT_EQ(FilesText(0), "0 filer");
    EXPECT_EQ(FoldersText(1), "1 mapp");
    EXPECT_EQ(FoldersText(1234), S("1_234 mappar"));
    EXPECT_EQ(EntriesText(1), "1 post");
    EXPECT_EQ(EntriesText(2), "2 poster");
}

TEST_F(NodeStatusTest, EachKindOfNodeShowsItsParts)
{
    const int64_t modified = 1798842000; // 2027-01-01 22:20:00 UTC
    TNodeStatus file{"/d/a.mp3", 2048, false, false, true, 8192, 16384, 0, 0, true, modified, 1};
    TNodeStatus linked = file;
    linked.Links = 3;
    TNodeStatus folder{"/d/sub", 8192, true, false, true, 16384, 16384, 12, 3, true, modified, 2};
    TNodeStatus root{"/d/", 16384, true, false, false, 0, 16384, 40, 5, false, 0, 0};
    TNodeStatus empty{"/d/tom", 0, true, false, true, 16384, 16384, 0, 0, false, 0, 0};
    TNodeStatus open{"/d/läses", 0, true, true, true, 0, 0, 0, 0, false, 0, 0};
    const std::pair<const TNodeStatus*, const char*> cases[] = {
        {&file, "/d/a.mp3 | 2,00 KB (2_048 byte) | 25,0 % av mappen, 12,5 % av hela trädet | ändrad 2027-01-01 "
                "22:20:00"},
        {&linked, "/d/a.mp3 | 2,00 KB (2_048 byte) | 25,0 % av mappen, 12,5 % av hela trädet | 3 hårda länkar | "
                  "ändrad 2027-01-01 22:20:00"},
        // A folder's link count is its subfolders', no hard link: not shown.
        {&folder, "/d/sub | 8,00 KB (8_192 byte) | 50,0 % av mappen, 50,0 % av hela trädet | 12 filer, 3 mappar | "
                  "ändrad 2027-01-01 22:20:00"},
        // The root has no parent; a failed lstat shows no time.
        {&root, "/d/ | 16,00 KB (16_384 byte) | 100,0 % av hela trädet | 40 filer, 5 mappar"},
        {&empty, "/d/tom | 0 byte | 0,0 % av mappen, 0,0 % av hela trädet | 0 filer, 0 mappar"},
        // Still being read: no counts, and no shares of wholes not known yet.
        {&open, "/d/läses | 0 byte"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(NodeStatusText(*status), S(text)) << status->Path;
}

TEST_F(NodeStatusTest, ScanProgressAndTotals)
{
    EXPECT_EQ(ScanProgressText("/d/sub/", 1500, 3 << 20), S("Läser /d/sub/ | 1_500 poster | 3,00 MB (3_145_728 byte)"));
    EXPECT_EQ(ScanDoneText("/d/", 1, 1, 512), "Färdigt: /d/ | 1 fil, 1 mapp | 512 byte");
}

TEST_F(NodeStatusTest, StatNodeReadsTheEntryItselfAndFailsQuietly)
{
    TNodeStatus status;
    status.Path = "/proc/self/exe"; // a link: its own time, not its target's
    ASSERT_TRUE(StatNode(status));
    EXPECT_GT(status.Modified, 0);
    status.Path = "/nonexistent/kvastra/status";
    EXPECT_FALSE(StatNode(status));
    EXPECT_FALSE(status.Stated);
    status.Path.clear();
    EXPECT_FALSE(StatNode(status));
}

} // namespace
