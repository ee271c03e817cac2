// The HDFS image's Delimited listing: its sample, the delimiter oiv was given, and an
// error naming the line for every line that is no whole one.
#include "ExportRead/HdfsOivListReader.h"

#include "ListWords.h"

#include <gtest/gtest.h>

namespace {

// Builds Delimited listings from a fixed header and generated rows, then checks the tree or the
// error that ReadFileList gives for them. Row must stay in step with Header: both have twelve
// columns in the same order, and a row with another count is itself an error case. The sample
// covers sizes and replication, while the generated text covers the delimiter and malformed lines.
const std::string Header = "Path\tReplication\tModificationTime\tAccessTime\tPreferredBlockSize\tBlocksCount\t"
                           "FileSize\tNSQUOTA\tDSQUOTA\tPermission\tUserName\tGroupName\n";

// Path, replication, size and permission vary; the other fields are constants. Fields are not
// escaped, so a delimiter inside the path yields an extra field, which the 13-field case below
// relies on.
std::string Row(const std::string& path, const std::string& replication, const std::string& size,
                const std::string& permission, const std::string& delimiter = "\t")
{
    const std::string fields[] = {
        path,   replication, "2026-11-02 09:14", "2026-11-02 09:14", "134217728", "1", size, "0", "0", permission,
        "anna", "hadoop"};
    // An empty row marks the first field, which gets no delimiter before it. The path must
    // therefore not be empty, or the row would come out one field short.
    std::string row;
    for (const std::string& field : fields)
        row += (row.empty() ? "" : delimiter) + field;
    return row + "\n";
}

TEST(HdfsOivList, TheSampleGivesItsTree)
{
    const std::string sample = ListSample("sample.hdfs-oiv.tsv");
    EXPECT_EQ(ListWords(TListFormat::HdfsOiv, sample),
              (TWordList{"R:/", "D:tmp", "F:job.log=1048576", "E=1048576", "D:user", "D:anna", "F:current=0",
                         "F:events.parquet=2097152", "E=2097152", "E=2097152", "E=3145728"}));
    // Disk usage: each file's size times its replication.
    TScanOptions disk;
    disk.DiskUsage = true;
    // job.log has two replicas and events.parquet three: 2097152 + 6291456 = 8388608 bytes.
    // Folders add nothing of their own here.
    EXPECT_EQ(ListWords(TListFormat::HdfsOiv, sample, disk).back(), "E=" + std::to_string(2 * 1048576 + 3 * 2097152));
}

TEST(HdfsOivList, TheDelimiterIsTheHeaders)
{
    std::string text = Header;
    // The search resumes at the replaced position; this ends because "|" is not a tab and is
    // passed over.
    for (size_t at = 0; (at = text.find('\t', at)) != std::string::npos;)
        text.replace(at, 1, "|");
    // With "|" as the delimiter, the tab in the name is an ordinary character. Replication 3
    // leaves the apparent size at 7.
    text += Row("/d", "0", "0", "drwxr-xr-x", "|") + Row("/d/a b\tc", "3", "7", "-rw-r--r--", "|");
    EXPECT_EQ(ListWords(TListFormat::HdfsOiv, text), (TWordList{"R:/d/", "F:a b\tc=7", "E=7"}));
}

TEST(HdfsOivList, AMalformedLineIsNamedByItsNumber)
{
    // The size 4611686018427387904 is 2^62 and fits in int64_t by itself; only the product with
    // replication 9 is too large. ListError reads with default options, so this product is checked
    // even when disk usage is not asked for.
    struct TCase {
        std::string Text;
        std::string Error;
    } cases[] = {
        {"path\tsize\n", "x.list: line 1: no header of hdfs oiv -p Delimited"},
        {"Path\tReplication\tFileSize\n", "x.list: line 1: the header names no Path, FileSize or Permission"},
        {Header + Row("/", "0", "0", "drwxr-xr-x") + "/a\t1\n", "x.list: line 3: 2 fields, the header names 12"},
        {Header + Row("/a\tb", "1", "1", "-rw-r--r--"), "x.list: line 2: 13 fields, the header names 12"},
        {Header + Row("/a", "1", "1k", "-rw-r--r--"), "x.list: line 2: FileSize '1k' is no count of bytes"},
        {Header + Row("/a", "-", "1", "-rw-r--r--"), "x.list: line 2: Replication '-' is no count"},
        {Header + Row("/a", "1", "1", "rw-r--r--"), "x.list: line 2: Permission 'rw-r--r--' is no permission"},
        {Header + Row("/a", "9", "4611686018427387904", "-rw-r--r--"), "x.list: line 2: FileSize times Replication"},
        {Header + Row("/a", "1", "1", "-rw-r--r--") + Row("/a", "0", "0", "drwxr-xr-x"),
         "x.list: line 3: '/a' is listed as a file and as a folder"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ListError(TListFormat::HdfsOiv, c.Text).substr(0, c.Error.size()), c.Error);
    }
}

} // namespace
