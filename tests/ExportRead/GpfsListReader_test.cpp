// The GPFS policy's LIST records: the sample, the ESCAPE '%' encoding of names, the SHOW
// fields read, and an error naming the line for every record that is no whole one.
#include "ExportRead/GpfsListReader.h"

#include "ListWords.h"

#include <gtest/gtest.h>

namespace {

TEST(GpfsList, TheSampleGivesItsTree)
{
    const std::string sample = ListSample("sample.gpfs-list");
    EXPECT_EQ(ListWords(TListFormat::GpfsList, sample),
              (TWordList{"R:/gpfs/fs1/proj/", "F:anteckningar \xC3\xA5r 1.txt=524288", "D:raw", "F:run 2%.dat=1048576",
                         "F:run1.dat=3145728", "E=4194304", "E=4718592"}));
    TScanOptions disk;
    disk.DiskUsage = true;
    EXPECT_EQ(ListWords(TListFormat::GpfsList, sample, disk).back(),
              "E=" + std::to_string((4 + 4 + 3072 + 1024 + 512) * 1024));
}

TEST(GpfsList, EscapedNamesAreDecoded)
{
    // Blanks, "%", a line break, a tab, a byte that is no UTF-8, " -- " in a name; the SHOW
    // fields may be one (FILE_SIZE) or two.
    const std::string text = "1 1 0 5 -- /g/a%20b\n"
                             "2 1 0  6   8 -- /g/100%25\n"
                             "3 1 0 7 -- /g/two%0Alines%09tab\n"
                             "4 1 0 8 -- /g/bad%E5\n"
                             "5 1 0 9 -- /g/x%20--%20y\n";
    EXPECT_EQ(ListWords(TListFormat::GpfsList, text),
              (TWordList{"R:/g/", "F:100%=6", "F:a b=5", "F:bad\xE5=8", "F:two\nlines\ttab=7", "F:x -- y=9", "E=35"}));
}

TEST(GpfsList, AMalformedRecordIsNamedByItsLine)
{
    struct TCase {
        std::string Text;
        std::string Error;
    } cases[] = {
        {"1 1 0 5 /g/a\n", "x.list: line 1: no ' -- ' before the path"},
        {"1 1 0 5 -- /g/a\n1 1 -- /g/b\n", "x.list: line 2: no INODE GEN SNAPID before ' -- '"},
        {"x 1 0 5 -- /g/a\n", "x.list: line 1: INODE 'x' is no number"},
        {"1 1 0 -- /g/a\n", "x.list: line 1: no FILE_SIZE before ' -- ': the rule must SHOW it"},
        {"1 1 0 5 4 -rw-r--r-- x -- /g/a\n", "x.list: line 1: more SHOW fields than FILE_SIZE KB_ALLOCATED MODE"},
        {"1 1 0 5k -- /g/a\n", "x.list: line 1: FILE_SIZE '5k' is no count of bytes"},
        {"1 1 0 5 4k -- /g/a\n", "x.list: line 1: KB_ALLOCATED '4k' is no count"},
        {"1 1 0 5 4 file -- /g/a\n", "x.list: line 1: MODE 'file' is no permission text"},
        {"1 1 0 5 -- /g/a%2\n", "x.list: line 1: the path has a '%' without two hexadecimal digits"},
        {"1 1 0 5 -- /g/a%zz\n", "x.list: line 1: the path has a '%' without two hexadecimal digits"},
        {"1 1 0 5 -- /g/a\n\n1 1 0 5 -- g/b\n", "x.list: line 3: 'g/b' is relative, the paths before it absolute"},
        {"1 1 0 5 -- /g/a%00\n", "x.list: line 1: a path with a NUL byte"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ListError(TListFormat::GpfsList, c.Text).substr(0, c.Error.size()), c.Error);
    }
}

} // namespace
