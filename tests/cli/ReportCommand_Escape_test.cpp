// kvastra-cli report's escapes end to end on the example templates: the page's links lead
// to their files whatever the names hold, and a table for a spreadsheet holds no formula.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class CliReportEscape : public ::testing::Test {
protected:
    TCliRun Report(std::vector<std::string> args)
    {
        args.insert(args.begin(), "report");
        return RunCli(args, Scratch.File("err"));
    }

    // Runs a python3 script on a file as its standard input; what it prints.
    std::string Python(const std::string& script, const std::string& input)
    {
        WriteBytes(Scratch.File("read.py"), script);
        return RunShell("python3 " + ShellQuote(Scratch.File("read.py")) + " <" + ShellQuote(input)).Out;
    }

    TTempFolder Dir, Scratch;
};

// Every link of the example page, resolved against the page's address as a browser does,
// is a file: address without a query or a fragment, and leads to its file. Run in the
// files' folder without -o, the folder part is empty and the name alone starts the link.
TEST_F(CliReportEscape, ThePagesLinksLeadToTheirFiles)
{
    // In the byte order of their paths, the report's order.
    const char* const names[] = {"..mp3",   "50%.mp3", "Beta/Kväll, \"sent\" & tyst.mp3",
                                 "a#b.mp3", "a?b.mp3", "javascript:alert(1);x.mp3",
                                 "x%41.mp3"};
    std::string expected;
    for (const char* name : names) {
        fs::create_directories((Dir.Path / name).parent_path());
        WriteBytes(Dir.File(name), Frames(3) + TagBlock("T", "Alfa"));
        expected += std::string(name) + "\n";
    }
    const std::string examples = KVASTRA_EXAMPLES;
    const fs::path before = fs::current_path();
    fs::current_path(Dir.Path);
    const TCliRun here = Report({"--template", examples + "/artists.html.tpl", "--escape", "html", "."});
    fs::current_path(before);
    ASSERT_EQ(here.Status, 0) << here.Err;
    EXPECT_NE(here.Out.find("<a href=\"./javascript%3Aalert%281%29%3Bx.mp3\">T</a>"), std::string::npos) << here.Out;

    const std::string page = Dir.File("Lists/page.html");
    fs::create_directory(Dir.Path / "Lists");
    const TCliRun run =
        Report({"--template", examples + "/artists.html.tpl", "--escape", "html", "-o", page, Dir.Path.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    WriteBytes(Scratch.File("page.html"), here.Out);
    const std::string links =
        "import os, sys, urllib.parse\n"
        "from html.parser import HTMLParser\n"
        "class Page(HTMLParser):\n"
        "    hrefs = []\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        self.hrefs += [v for k, v in attrs if k == 'href']\n"
        "page = Page(convert_charrefs=True)\n"
        "page.feed(sys.stdin.read())\n"
        "base = 'file://' + urllib.parse.quote(sys.argv[1]) + '/'\n"
        "for href in page.hrefs:\n"
        "    url = urllib.parse.urlsplit(urllib.parse.urljoin(base, href))\n"
        "    path = urllib.parse.unquote(url.path)\n"
        "    ok = url.scheme == 'file' and not url.query and not url.fragment\n"
        "    print(os.path.relpath(path, sys.argv[2]) if ok and os.path.isfile(path) else href)\n";
    for (const auto& [html, folder] :
         {std::pair{page, Dir.File("Lists")}, std::pair{Scratch.File("page.html"), Dir.Path.string()}}) {
        WriteBytes(Scratch.File("read.py"), links);
        const TCliRun read = RunShell("python3 " + ShellQuote(Scratch.File("read.py")) + " " + ShellQuote(folder) +
                                      " " + ShellQuote(Dir.Path.string()) + " <" + ShellQuote(html));
        EXPECT_EQ(read.Out, expected) << ReadBytes(html);
    }
}

// --escape spreadsheet puts a "'" before a cell that a spreadsheet would evaluate, inside
// the quotes of a quoted field; --escape csv gives the values exactly. A CSV reader reads
// both back.
TEST_F(CliReportEscape, SpreadsheetCellsHoldNoFormula)
{
    const std::pair<std::string, std::string> tags[] = {
        {"=1+2", "@SUM(A1)"}, {"-30-", "+46 8"}, {"=HYPERLINK(\"x\",\"y\")", "Alfa, Beta"}, {"\tTab", "Plain"}};
    for (std::size_t i = 0; i < std::size(tags); ++i)
        WriteBytes(Dir.File(std::to_string(i) + ".mp3"), Frames(3) + TagBlock(tags[i].first, tags[i].second));
    const std::string reader = "import csv, sys\n"
                               "for row in list(csv.reader(sys.stdin))[1:]:\n"
                               "    print(row[1] + '|' + row[2])\n";
    const struct {
        const char* Escape;
        const char* Rows;
    } cases[] = {
        {"spreadsheet", "'@SUM(A1)|'=1+2\n'+46 8|'-30-\nAlfa, Beta|'=HYPERLINK(\"x\",\"y\")\nPlain|'\tTab\n"},
        {"csv", "@SUM(A1)|=1+2\n+46 8|-30-\nAlfa, Beta|=HYPERLINK(\"x\",\"y\")\nPlain|\tTab\n"},
    };
    for (const auto& c : cases) {
        const std::string table = Scratch.File(std::string("table.") + c.Escape);
        const TCliRun run = Report({"--template", std::string(KVASTRA_EXAMPLES) + "/table.csv.tpl", "--escape",
                                    c.Escape, "-o", table, Dir.Path.string()});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(Python(reader, table), c.Rows) << ReadBytes(table);
    }
    const TCliRun wrong =
        Report({"--template", std::string(KVASTRA_EXAMPLES) + "/table.csv.tpl", "--escape", "xml", Dir.Path.string()});
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_NE(wrong.Err.find("unknown escape 'xml' (none, csv, spreadsheet or html)"), std::string::npos) << wrong.Err;
}

} // namespace
