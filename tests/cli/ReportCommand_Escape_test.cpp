// kvastra-cli report's escapes end to end on the example templates: the page's links lead
// to their files whatever the names hold.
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

} // namespace
