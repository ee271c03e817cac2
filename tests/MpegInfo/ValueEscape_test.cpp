// The escapes of inserted values: a path as a URL, HTML text, CSV fields and CSV fields for
// a spreadsheet.
#include "MpegInfo/ValueEscape.h"

#include <gtest/gtest.h>

namespace {

// A path as the whole address (RelativeUrl) and as the rest of one (PercentEncoded); in an
// HTML attribute both then pass through HtmlText, which finds nothing left to change.
TEST(ValueEscape, PathsAsUrls)
{
    const struct {
        std::string Value, Url, Encoded;
    } cases[] = {
        // No scheme can start the address: ":" is encoded and "./" comes first.
        {"javascript:alert(document.domain);x.mp3", "./javascript%3Aalert%28document.domain%29%3Bx.mp3",
         "javascript%3Aalert%28document.domain%29%3Bx.mp3"},
        {"a#b.mp3", "./a%23b.mp3", "a%23b.mp3"}, // not a fragment
        {"a?b.mp3", "./a%3Fb.mp3", "a%3Fb.mp3"}, // not a query
        {"50%.mp3", "./50%25.mp3", "50%25.mp3"}, // not the start of an escape
        {"Beta/Kväll nr 2.mp3", "./Beta/Kv%C3%A4ll%20nr%202.mp3", "Beta/Kv%C3%A4ll%20nr%202.mp3"},
        {"x\"y'<&>\\\t", "./x%22y%27%3C%26%3E%5C%09", "x%22y%27%3C%26%3E%5C%09"},
        {"~a_b-c.d", "./~a_b-c.d", "~a_b-c.d"}, // the unreserved characters stay
        // A path that starts with "/", "./" or "../" keeps its start.
        {"../x", "../x", "../x"},
        {"/abs/x", "/abs/x", "/abs/x"},
        {"./", "./", "./"},
        {"./a b", "./a%20b", "./a%20b"},
        {"..x/y", "./..x/y", "..x/y"},
        {"..", "./..", ".."},
        // "//" would start a host name: a leading run of slashes is one, as in a Linux path.
        {"//host/x", "/host/x", "//host/x"},
        {"///", "/", "///"},
        {"a//b", "./a//b", "a//b"},
        // The folder itself.
        {"", "./", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelativeUrl(c.Value), c.Url) << c.Value;
        EXPECT_EQ(PercentEncoded(c.Value), c.Encoded) << c.Value;
        EXPECT_EQ(HtmlText(RelativeUrl(c.Value)), c.Url) << c.Value;
    }
}

TEST(ValueEscape, HtmlCsvAndSpreadsheetFields)
{
    const struct {
        std::string Value, Html, Csv, Spreadsheet;
    } cases[] = {
        {"", "", "", ""},
        {"Alfa", "Alfa", "Alfa", "Alfa"},
        {"<b>&amp;'\"", "&lt;b&gt;&amp;amp;&#39;&quot;", "\"<b>&amp;'\"\"\"", "\"<b>&amp;'\"\"\""},
        {"Say \"Hi\", all", "Say &quot;Hi&quot;, all", "\"Say \"\"Hi\"\", all\"", "\"Say \"\"Hi\"\", all\""},
        {"two\r\nlines\n", "two\r\nlines\n", "\"two\r\nlines\n\"", "\"two\r\nlines\n\""},
        // Each character that makes a spreadsheet evaluate a cell, first: a "'" before it,
        // inside the quotes when the field needs them. CSV keeps the data as it is.
        {"=1+2", "=1+2", "=1+2", "'=1+2"},
        {"+46 8", "+46 8", "+46 8", "'+46 8"},
        {"-30-", "-30-", "-30-", "'-30-"},
        {"@SUM(A1)", "@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "\tx", "\tx", "'\tx"},
        {"\rx", "\rx", "\"\rx\"", "\"'\rx\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(&quot;http://x&quot;,&quot;y&quot;)",
         "\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        // Anywhere but first they are text.
        {"a=b-c", "a=b-c", "a=b-c", "a=b-c"},
        {" =1", " =1", " =1", " =1"},
        {"'=1", "&#39;=1", "'=1", "'=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlText(c.Value), c.Html) << c.Value;
        EXPECT_EQ(CsvField(c.Value), c.Csv) << c.Value;
        EXPECT_EQ(SpreadsheetField(c.Value), c.Spreadsheet) << c.Value;
    }
}

} // namespace
