// The CSV list: its sample, RFC 4180 quoting in names, the columns in any order, and an
// error naming the line for every record that is no whole one.
#include "ExportRead/CsvListReader.h"

#include "ListWords.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Feeds CSV text to ReadFileList from memory and compares the words that TListWords collects with
// the expected tree. Words follow the replayed tree, with names sorted inside a folder, so
// expected lists differ from the order of the records. The malformed cases go through ListError,
// which marks its message when a change reached the sink before the error.
TWordList Csv(const std::string& text, const TScanOptions& options = {})
{
    return ListWords(TListFormat::Csv, text, options);
}

TEST(CsvList, TheSampleGivesItsTree)
{
    // Apparent sizes count both names of the hard-linked file: 524288 + 4194304 + 3145728 =
    // 7864320.
    EXPECT_EQ(
        Csv(ListSample("sample.csv")),
        (TWordList{"R:/lab/proj/", "D:empty", "E=0", "F:notes, \"draft\".txt=524288", "D:raw", "F:run1.dat=3145728",
                   "F:run2.dat=1048576", "E=4194304", "F:run1-link.dat=3145728", "E=7864320"}));
    // Disk usage: 512-byte blocks, the hard-linked inode 11 once, the folders' own blocks.
    TScanOptions disk;
    disk.DiskUsage = true;
    const TWordList words = Csv(ListSample("sample.csv"), disk);
    EXPECT_EQ(words.back(), "E=" + std::to_string((8 + 8 + 1024 + 8 + 6144 + 2048) * 512));
}

TEST(CsvList, QuotedFieldsHoldCommasQuotesAndLineBreaks)
{
    // CRLF and bare LF endings are mixed on purpose, and a size may be quoted as well. The "plain"
    // record comes last but is expected second, because names are sorted.
    const std::string text = "size,path\r\n"
                             "1,\"/r/a,b\"\r\n"
                             "2,\"/r/say \"\"hi\"\"\"\r\n"
                             "3,\"/r/two\nlines\"\n"
                             "\"4\",/r/plain\n";
    EXPECT_EQ(Csv(text), (TWordList{"R:/r/", "F:a,b=1", "F:plain=4", "F:say \"hi\"=2", "F:two\nlines=3", "E=10"}));
}

TEST(CsvList, ColumnsAreFoundByTheHeader)
{
    // Any order, any letter case, other columns passed over, empty optional fields.
    EXPECT_EQ(Csv("\xEF\xBB\xBFOwner,TYPE,Path,Size,Blocks\nanna,d,/r/s,0,\nanna,,/r/s/f,5,\nanna,l,/r/ln,3,0\n"),
              (TWordList{"R:/r/", "F:ln=3", "D:s", "F:f=5", "E=5", "E=8"}));
    // The link is listed first, yet its mode is expected second: files arrive by name, "f" before
    // "ln". The list has no permissions, so the mode follows from the type alone.
    TExportText input("x.list", "path,size,type\n/r/ln,3,l\n/r/f,1,f\n");
    TListWords sink;
    ReadFileList(input, TListFormat::Csv, sink);
    EXPECT_EQ(sink.Modes, (std::vector<uint32_t>{S_IFREG | 0644, S_IFLNK | 0777}));
}

TEST(CsvList, AMalformedRecordIsNamedByItsLine)
{
    // The two large numbers sit just past the limit: 9223372036854775808 is 2^63, one more than
    // int64_t holds, and 18014398509481984 blocks times 512 is also 2^63. Blank lines and line
    // breaks inside quotes still count as lines, while an unclosed quote is reported at the line
    // where its record starts.
    struct TCase {
        std::string Text;
        std::string Error;
    } cases[] = {
        {"", "x.list: line 1: no header line"},
        {"name,bytes\n", "x.list: line 1: the header names no 'path' or no 'size' column"},
        {"path,size,path\n", "x.list: line 1: the header names the column 'path' twice"},
        {"path,size\n/r/a,1\n/r/b\n", "x.list: line 3: 1 fields, the header names 2"},
        {"path,size\n/r/a,1\n\n/r/b,1,2\n", "x.list: line 4: 3 fields, the header names 2"},
        {"path,size\n/r/a,-1\n", "x.list: line 2: size '-1' is no count of bytes"},
        {"path,size\n/r/a,9223372036854775808\n", "x.list: line 2: size '9223372036854775808' is no count"},
        {"path,size,blocks\n/r/a,1,x\n", "x.list: line 2: blocks 'x' is no count"},
        {"path,size,blocks\n/r/a,1,18014398509481984\n", "x.list: line 2: blocks '18014398509481984': more bytes"},
        {"path,size,type\n/r/a,1,p\n", "x.list: line 2: type 'p' is none of f, d, l"},
        {"path,size\n/r/a,1\n\"/r/b\nc,2\n", "x.list: line 3: a quoted field that is never closed"},
        {"path,size\n/r/a\"b,1\n", "x.list: line 2: field 1: a quote in a field that is not quoted"},
        {"path,size\n\"/r/a\"b,1\n", "x.list: line 2: field 1: text after its closing quote"},
        {"path,size\n/r/f,1\n\"/r/x\ny\",1\n/r/f/g,1\n", "x.list: line 5: '/r/f' is listed as a file and has"},
        {"path,size\n", "x.list: the list names no path"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Only the start of the message is compared, so an expected text may stop early. A change
        // sent before the error would put "changes before: " in front and fail the case.
        EXPECT_EQ(ListError(TListFormat::Csv, c.Text).substr(0, c.Error.size()), c.Error);
    }
}

} // namespace
