// kvastra-cli report end to end: which files a folder gives and in which order, the
// locale-aware key order, the output document and the errors.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <regex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CliReport : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(Scratch.File("names.tpl"), "%FPR,T%%FN,T%\n"); }

    TCliRun Report(std::vector<std::string> args)
    {
        args.insert(args.begin(), "report");
        return RunCli(args, Scratch.File("err"));
    }

    TTempFolder Dir, Scratch;
};

TEST_F(CliReport, FoldersGiveTheirMp3FilesInByteOrderOfThePath)
{
    for (const char* name : {"b/Z.MP3", "a/y.mp3", "a/x.Mp3", "a/sub/w.mp3", "A.mp3", "dir.mp3/v.mp3"}) {
        fs::create_directories((Dir.Path / name).parent_path());
        WriteBytes(Dir.File(name), Frames(3));
    }
    WriteBytes(Dir.File("a/notes.txt"), Frames(3));
    WriteBytes(Dir.File("a/c.mp3x"), Frames(3));
    WriteBytes(Dir.File("a/bad.mp3"), "no audio here");
    WriteBytes(Scratch.File("first.bin"), Frames(3));

    // Relative to the current folder when there is no output document.
    const fs::path before = fs::current_path();
    fs::current_path(Dir.Path);
    const TCliRun run = Report({"--template", Scratch.File("names.tpl"), Scratch.File("first.bin"), "."});
    fs::current_path(before);
    EXPECT_EQ(run.Status, 1);
    const std::string scratch = "../" + Scratch.Path.filename().string() + "/";
    EXPECT_EQ(run.Out, scratch + "first.bin\nA.mp3\na/sub/w.mp3\na/x.Mp3\na/y.mp3\nb/Z.MP3\ndir.mp3/v.mp3\n");
    EXPECT_NE(run.Err.find("./a/bad.mp3: no MPEG audio frame found"), std::string::npos) << run.Err;
}

// A folder is walked by the scan's rules: dot-folders are walked, links are not followed
// (neither to a folder nor to an MP3 file), and an MP3 file whose path is too long to
// open is named, not skipped silently.
TEST_F(CliReport, FoldersAreWalkedByTheScansRules)
{
    for (const char* name : {"a/x.mp3", ".hidden/y.mp3"}) {
        fs::create_directories((Dir.Path / name).parent_path());
        WriteBytes(Dir.File(name), Frames(3));
    }
    fs::create_symlink("a/x.mp3", Dir.Path / "link.mp3");
    fs::create_directory_symlink("a", Dir.Path / "linked");
    fs::create_directory_symlink(".", Dir.Path / "a/loop");
    const fs::path before = fs::current_path();
    fs::current_path(Dir.Path);
    struct TBack {
        fs::path Folder;
        ~TBack() { fs::current_path(Folder); }
    } back{before};
    TCliRun run = Report({"--template", Scratch.File("names.tpl"), "."});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, ".hidden/y.mp3\na/x.mp3\n");

    // A path past PATH_MAX: 17 folders of 250 characters.
    const std::string name(250, 'n');
    fs::path deep = Dir.Path;
    int fd = ::open(Dir.Path.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 17; ++i) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    const std::string frames = Frames(3);
    const int file = ::openat(fd, "deep.mp3", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(file, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
    ::close(file);
    ::close(fd);
    run = Report({"--template", Scratch.File("names.tpl"), "."});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("/deep.mp3: File name too long"), std::string::npos) << run.Err.substr(0, 200);
    EXPECT_EQ(run.Out, ".hidden/y.mp3\na/x.mp3\n");
    // Removed from the top down, each level moved up in turn: no path gets too long.
    fd = ::open(Dir.Path.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(::renameat(fd, (name + "/" + name).c_str(), fd, "up"), 0);
        ASSERT_EQ(::unlinkat(fd, name.c_str(), AT_REMOVEDIR), 0);
        ASSERT_EQ(::renameat(fd, "up", fd, name.c_str()), 0);
    }
    ::close(fd);
}

TEST_F(CliReport, KeysOrderAsTheTreeSortsAndTheOutputDocumentIsWritten)
{
    const std::pair<const char*, const char*> files[] = {
        {"1.mp3", "beta"}, {"2.mp3", "Alfa"}, {"3.mp3", "alfa"}, {"4.mp3", "Beta"}, {"5.mp3", "alfa"}};
    for (const auto& [name, artist] : files)
        WriteBytes(Dir.File(name), Frames(3) + TagBlock("Title", artist));
    WriteBytes(Scratch.File("groups.tpl"),
               "[header]\n# %OD,T% %TN,T%\n[group-header]\n%GA,T%:\n[item]\n %FPR,T%%FN,T%\n[footer]\n%GC,T% groups\n");

    const std::string output = Dir.File("lists/by artist.txt");
    fs::create_directory(Dir.Path / "lists");
    TCliRun run = Report({"--template", Scratch.File("groups.tpl"), "--group-by", "%GA,T%", "--sort-by", "%T,T%", "-o",
                          output, Dir.Path.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    // Lower case before upper case, then letters: not the byte order (A, B, a, b).
    EXPECT_EQ(ReadBytes(output), "# by artist.txt groups.tpl\nalfa:\n ../3.mp3\n ../5.mp3\nAlfa:\n ../2.mp3\n"
                                 "beta:\n ../1.mp3\nBeta:\n ../4.mp3\n4 groups\n");

    run = Report({"--template", Scratch.File("groups.tpl"), "-o", Dir.File("no/such/out.txt"), Dir.Path.string()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(Dir.File("no/such/out.txt") + ": cannot create a file in its folder: No such file"),
              std::string::npos)
        << run.Err;
}

TEST_F(CliReport, UsageAndTemplateErrors)
{
    WriteBytes(Dir.File("a.mp3"), Frames(3));
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Message;
    } cases[] = {
        {{Dir.File("a.mp3")}, 2, "no --template given"},
        {{"--template", Scratch.File("names.tpl")}, 2, "no file or folder given"},
        {{"--template", Scratch.File("missing.tpl"), Dir.File("a.mp3")},
         1,
         Scratch.File("missing.tpl") + ": No such file or directory"},
        {{"--template", Dir.Path.string(), Dir.File("a.mp3")}, 1, Dir.Path.string() + ": not a regular file"},
        {{"--template", Scratch.File("names.tpl"), Dir.File("gone.mp3")}, 1, Dir.File("gone.mp3") + ": no such file"},
        // A key's error is blamed on its option, not on the template.
        {{"--template", Scratch.File("names.tpl"), "--sort-by", "%GA,R,5000%", Dir.File("a.mp3")},
         1,
         "kvastra-cli: report: --sort-by %GA,R,5000%: The item %GA,R,5000% asks for a width above 4096"},
    };
    for (const auto& c : cases) {
        const TCliRun run = Report(c.Args);
        EXPECT_EQ(run.Status, c.Status) << c.Message;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
}

// A folder that cannot be listed fails the report, also when a later folder is listed:
// the message names it, the files found are still reported.
TEST_F(CliReport, UnlistableFolderFailsTheReport)
{
    fs::create_directories(Dir.Path / "first/locked");
    fs::create_directories(Dir.Path / "second");
    WriteBytes(Dir.File("first/locked/hidden.mp3"), Frames(3));
    WriteBytes(Dir.File("first/a.mp3"), Frames(3));
    WriteBytes(Dir.File("second/b.mp3"), Frames(3));
    fs::permissions(Dir.Path / "first/locked", fs::perms::none);
    // A process with CAP_DAC_READ_SEARCH (root, as a rule) lists it all the same; the test
    // command runs this test again with the capabilities dropped.
    if (DIR* listing = ::opendir(Dir.File("first/locked").c_str())) {
        ::closedir(listing);
        fs::permissions(Dir.Path / "first/locked", fs::perms::owner_all);
        GTEST_SKIP() << "this process may list a folder without permissions";
    }
    WriteBytes(Scratch.File("file names.tpl"), "%FN,T%\n");
    const TCliRun run = Report({"--template", Scratch.File("file names.tpl"), Dir.File("first"), Dir.File("second")});
    fs::permissions(Dir.Path / "first/locked", fs::perms::owner_all);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "a.mp3\nb.mp3\n");
    EXPECT_NE(run.Err.find(Dir.File("first/locked")), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("cannot list the folder"), std::string::npos) << run.Err;
}

// A folder that can be read but not searched (r--) lists the names of its MP3 files, but
// none can be read: it fails the report as a folder that cannot be listed, and the files
// found elsewhere are still reported.
TEST_F(CliReport, UnsearchableFolderFailsTheReport)
{
    fs::create_directories(Dir.Path / "readable/sub");
    WriteBytes(Dir.File("readable/hidden.mp3"), Frames(3));
    WriteBytes(Dir.File("readable/sub/deeper.mp3"), Frames(3));
    WriteBytes(Dir.File("a.mp3"), Frames(3));
    fs::permissions(Dir.Path / "readable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A process with CAP_DAC_READ_SEARCH (root, as a rule) searches it all the same; the
    // test command runs this test again with the capabilities dropped.
    if (::access(Dir.File("readable/hidden.mp3").c_str(), F_OK) == 0) {
        fs::permissions(Dir.Path / "readable", fs::perms::owner_all);
        GTEST_SKIP() << "this process may search a folder without permissions";
    }
    WriteBytes(Scratch.File("file names.tpl"), "%FN,T%\n");
    const TCliRun run = Report({"--template", Scratch.File("file names.tpl"), Dir.Path.string()});
    fs::permissions(Dir.Path / "readable", fs::perms::owner_all);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "a.mp3\n");
    EXPECT_EQ(run.Err,
              "kvastra-cli: report: " + Dir.Path.string() + "/readable/: cannot list the folder: Permission denied\n");
}

// The templates of examples/ render every item they hold.
TEST_F(CliReport, ExamplesRenderWithoutLeftOverItems)
{
    fs::create_directories(Dir.Path / "Music/Alfa");
    WriteBytes(Dir.File("Music/Alfa/Nordljus.mp3"), Frames(3) + TagBlock("Nordljus", "Alfa"));
    WriteBytes(Dir.File("Music/Beta - Natt.mp3"), Frames(3));
    const std::string examples = KVASTRA_EXAMPLES;
    const struct {
        const char* Template;
        std::vector<std::string> Options;
        const char* Start;
    } cases[] = {
        {"playlist.m3u.tpl",
         {},
         "#EXTM3U\n#EXTINF:0,Alfa - Nordljus\n../Music/Alfa/Nordljus.mp3\n#EXTINF:0,Beta - Natt\n"},
        {"table.csv.tpl", {"--escape", "csv"}, "No,Artist,Title,"},
        {"artists.html.tpl", {"--group-by", "%GA,T%", "--escape", "html"}, "<!DOCTYPE html>"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Options;
        for (const std::string& word : {std::string("--template"), examples + "/" + c.Template, std::string("-o"),
                                        Dir.File("Lists/out"), Dir.File("Music")})
            args.push_back(word);
        fs::create_directories(Dir.Path / "Lists");
        const TCliRun run = Report(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        const std::string out = ReadBytes(Dir.File("Lists/out"));
        EXPECT_TRUE(out.starts_with(c.Start)) << out;
        // No item is left as written; a percent sign may only start a URL's escaped byte.
        EXPECT_FALSE(std::regex_search(out, std::regex("%(?![0-9A-F]{2})"))) << out;
        EXPECT_EQ(out.find("association error"), std::string::npos) << out;
    }
}

// The example table and page, read back by a CSV and an HTML parser, give the tag texts
// exactly, whatever commas, quotes and markup they hold.
TEST_F(CliReport, EscapedValuesReadBackExactly)
{
    const std::pair<std::string, std::string> tags[] = {
        {"Say \"Hi\", all", "<b>&amp;"}, {"Rock 'n' Roll", "A, B & C"}, {"=1+2", "</td>"}};
    for (std::size_t i = 0; i < std::size(tags); ++i)
        WriteBytes(Dir.File(std::to_string(i) + ".mp3"), Frames(3) + TagBlock(tags[i].first, tags[i].second));
    const std::string examples = KVASTRA_EXAMPLES;
    const struct {
        const char* Template;
        const char* Escape;
        const char* Reader; // python3 printing "artist|title" per file
    } cases[] = {
        {"table.csv.tpl", "csv",
         "import csv, sys\n"
         "rows = list(csv.reader(sys.stdin))[1:]\n"
         "print(''.join(sorted(row[1] + '|' + row[2] + '\\n' for row in rows)), end='')\n"},
        {"artists.html.tpl", "html",
         "import sys\n"
         "from html.parser import HTMLParser\n"
         "class Page(HTMLParser):\n"
         "    where, texts = None, {'th': [], 'a': []}\n"
         "    def handle_starttag(self, tag, attrs):\n"
         "        if tag == 'a' or (tag == 'th' and ('colspan', '4') in attrs):\n"
         "            self.where = tag\n"
         "            self.texts[tag].append('')\n"
         "    def handle_endtag(self, tag):\n"
         "        self.where = None if tag == self.where else self.where\n"
         "    def handle_data(self, data):\n"
         "        if self.where:\n"
         "            self.texts[self.where][-1] += data\n"
         "page = Page(convert_charrefs=True)\n"
         "page.feed(sys.stdin.read())\n"
         "groups = zip(page.texts['th'], page.texts['a'])\n"
         "print(''.join(sorted(a.split('. ', 1)[1] + '|' + t + '\\n' for a, t in groups)), end='')\n"},
    };
    for (const auto& c : cases) {
        const std::string output = Scratch.File(std::string("out.") + c.Escape);
        const TCliRun run = Report({"--template", examples + "/" + c.Template, "--escape", c.Escape, "--group-by",
                                    "%GA,T%", "-o", output, Dir.Path.string()});
        ASSERT_EQ(run.Status, 0) << run.Err;
        WriteBytes(Scratch.File("read.py"), c.Reader);
        const TCliRun read = RunShell("python3 " + ShellQuote(Scratch.File("read.py")) + " <" + ShellQuote(output));
        EXPECT_EQ(read.Out, "</td>|=1+2\n<b>&amp;|Say \"Hi\", all\nA, B & C|Rock 'n' Roll\n") << ReadBytes(output);
    }
}

// 200 items of 1 MiB each: the report goes out as it is rendered, so the program's peak
// memory stays far below the 200 MiB it writes.
TEST_F(CliReport, TheReportIsWrittenAsItIsRendered)
{
    WriteBytes(Dir.File("a.mp3"), Frames(3));
    WriteBytes(Scratch.File("big.tpl"), std::string(1 << 20, 'x') + "%FN,T%\n");
    std::string command = "ASAN_OPTIONS=${ASAN_OPTIONS:-}:quarantine_size_mb=8 " + ShellQuote(KVASTRA_CLI) +
                          " report --template " + ShellQuote(Scratch.File("big.tpl"));
    for (int i = 0; i < 200; ++i)
        command += " " + ShellQuote(Dir.File("a.mp3"));
    const TCliRun run = RunShell(command + " | wc -c");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, std::to_string(200 * ((1 << 20) + 6)) + "\n");
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak KiB of the largest child";
}

} // namespace
