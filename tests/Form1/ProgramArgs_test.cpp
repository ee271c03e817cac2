// The program's command line, and the tree windows it opens at start.
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Form1/ProgramArgs.h"
#include "Form1/TMainForm.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Each row is one command line with the result expected from it. The four flags stand in the order
// Help, Version, DiskUsage, OneFileSystem, so "--disk-usage -x /a" reads false, false, true, true.
TEST(ProgramArgs, OptionsAndFolders)
{
    struct TCase {
        std::vector<const char*> Words;
        bool Help, Version, DiskUsage, OneFileSystem;
        std::vector<std::string> Folders;
        bool Error;
    };
    // Options are still recognised after a folder, as "- --help" shows, until "--" turns the
    // remaining words into folders. An unknown option sets the error, yet the folder after it is
    // still collected.
    const TCase cases[] = {
        {{}, false, false, false, false, {}, false},
        {{"/music", "rel"}, false, false, false, false, {"/music", "rel"}, false},
        {{"--disk-usage", "-x", "/a"}, false, false, true, true, {"/a"}, false},
        {{"--one-file-system", "--", "-x", "--help"}, false, false, false, true, {"-x", "--help"}, false},
        {{"--help"}, true, false, false, false, {}, false},
        {{"-h", "/a"}, true, false, false, false, {"/a"}, false},
        {{"--version"}, false, true, false, false, {}, false},
        {{"--bogus", "/a"}, false, false, false, false, {"/a"}, true},
        // "-" is a folder of that name; "--" ends the options once, a second one is a folder.
        {{"-"}, false, false, false, false, {"-"}, false},
        {{"-x", "-", "/a"}, false, false, false, true, {"-", "/a"}, false},
        {{"-", "--help"}, true, false, false, false, {"-"}, false},
        {{"--", "-"}, false, false, false, false, {"-"}, false},
        {{"--", "--", "-x"}, false, false, false, false, {"--", "-x"}, false},
        {{"/a", "--", "--help"}, false, false, false, false, {"/a", "--help"}, false},
    };
    for (const TCase& c : cases) {
        // The words are laid out as main gets them, the program's name first and counted in argc.
        // Unlike main's argv, this one has no null pointer at the end, so the parser must go by
        // argc alone. The casts only fit the parameter type: the words are literals and must not
        // be written to.
        std::vector<char*> argv{const_cast<char*>("kvastra")};
        for (const char* word : c.Words)
            argv.push_back(const_cast<char*>(word));
        const TProgramArgs args = ParseProgramArgs(static_cast<int>(argv.size()), argv.data());
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(args.Help, c.Help) << words;
        EXPECT_EQ(args.Version, c.Version) << words;
        EXPECT_EQ(args.ScanOptions.DiskUsage, c.DiskUsage) << words;
        EXPECT_EQ(args.ScanOptions.OneFileSystem, c.OneFileSystem) << words;
        EXPECT_EQ(args.Folders, c.Folders) << words;
        EXPECT_EQ(!args.Error.empty(), c.Error) << words;
    }
}

// Each --open takes the next word, whatever it looks like, and adds it to Exports; folders between
// them keep their own list and order.
TEST(ProgramArgs, OpenTakesAnExport)
{
    struct TCase {
        std::vector<const char*> Words;
        std::vector<std::string> Exports, Folders;
        bool Error;
    };
    // After "--" the option is an ordinary folder name. Without a word to take, --open sets the
    // error and adds no export, while the folder before it stays.
    const TCase cases[] = {
        {{"--open", "a.json", "/m", "--open", "b.json.gz"}, {"a.json", "b.json.gz"}, {"/m"}, false},
        {{"--open", "-"}, {"-"}, {}, false},           // standard input
        {{"--open", "--help"}, {"--help"}, {}, false}, // the value is taken as it is
        {{"--", "--open", "x"}, {}, {"--open", "x"}, false},
        {{"/m", "--open"}, {}, {"/m"}, true},
    };
    for (const TCase& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kvastra")};
        for (const char* word : c.Words)
            argv.push_back(const_cast<char*>(word));
        const TProgramArgs args = ParseProgramArgs(static_cast<int>(argv.size()), argv.data());
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(args.Exports, c.Exports) << words;
        EXPECT_EQ(args.Folders, c.Folders) << words;
        EXPECT_EQ(!args.Error.empty(), c.Error) << words;
        // Holds for "--open --help" as well: a word taken as a value must not act as an option
        // too.
        EXPECT_FALSE(args.Help) << words;
    }
}

// --open-list may be repeated, but one format holds for the whole command line, whether it comes
// before or after the lists.
TEST(ProgramArgs, OpenListTakesAFileListAndItsFormat)
{
    struct TCase {
        std::vector<const char*> Words;
        std::vector<std::string> Lists;
        TListFormat Format;
        bool Error;
    };
    // Csv is the format when none is named, and it also stays in place when the name is unknown:
    // "xml" sets the error but leaves Csv and the list a.csv.
    const TCase cases[] = {
        {{"--open-list", "a.csv", "--open-list", "-"}, {"a.csv", "-"}, TListFormat::Csv, false},
        {{"--list-format", "gpfs-list", "--open-list", "fs1.list"}, {"fs1.list"}, TListFormat::GpfsList, false},
        {{"--open-list", "i.tsv", "--list-format", "hdfs-oiv"}, {"i.tsv"}, TListFormat::HdfsOiv, false},
        {{"--open-list", "a.csv", "--list-format", "xml"}, {"a.csv"}, TListFormat::Csv, true},
        {{"--open-list"}, {}, TListFormat::Csv, true},
        {{"--list-format"}, {}, TListFormat::Csv, true},
    };
    for (const TCase& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kvastra")};
        for (const char* word : c.Words)
            argv.push_back(const_cast<char*>(word));
        const TProgramArgs args = ParseProgramArgs(static_cast<int>(argv.size()), argv.data());
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(args.Lists, c.Lists) << words;
        EXPECT_EQ(args.ListFormat, c.Format) << words;
        EXPECT_EQ(!args.Error.empty(), c.Error) << words;
        // No row names a folder, so a value taken for one by mistake would show here.
        EXPECT_TRUE(args.Folders.empty()) << words;
    }
}

// --threads N: a whole number from 1 to 256, in digits only; the folders around it stay.
TEST(ProgramArgs, ThreadsTakesACount)
{
    // Threads is 0 both when the option is absent and when its value is refused, so the two are
    // told apart by Error.
    struct TCase {
        std::vector<const char*> Words;
        unsigned Threads;
        std::vector<std::string> Folders;
        bool Error;
    };
    // 1 and 256 are the accepted ends, 0 and 257 the first values outside them. Signs, trailing
    // letters and an empty word are refused instead of being read in part, and the 20-digit number
    // is more than 64 bits can hold.
    const TCase cases[] = {
        {{}, 0, {}, false}, // one per core
        {{"--threads", "1", "/m"}, 1, {"/m"}, false},
        {{"/m", "--threads", "256"}, 256, {"/m"}, false},
        {{"--threads", "0"}, 0, {}, true},
        {{"--threads", "257"}, 0, {}, true},
        {{"--threads", "-2"}, 0, {}, true},
        {{"--threads", "+2"}, 0, {}, true},
        {{"--threads", "2x"}, 0, {}, true},
        {{"--threads", ""}, 0, {}, true},
        {{"--threads", "99999999999999999999"}, 0, {}, true},
        {{"/m", "--threads"}, 0, {"/m"}, true},
    };
    for (const TCase& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kvastra")};
        for (const char* word : c.Words)
            argv.push_back(const_cast<char*>(word));
        const TProgramArgs args = ParseProgramArgs(static_cast<int>(argv.size()), argv.data());
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(args.ScanOptions.Threads, c.Threads) << words;
        EXPECT_EQ(args.Folders, c.Folders) << words;
        EXPECT_EQ(!args.Error.empty(), c.Error) << words << ": " << args.Error;
    }
}

// kvastra FOLDER: the tree window opens and scans at start, as a press of "GoForIt" with
// that folder would, with the program's scan options.
TEST(ProgramArgs, AFolderGivenOpensItsTreeWindow)
{
    // Set before the form is made, so that the windows start from default settings whatever an
    // earlier test left.
    SetLocaleSettings(TLocaleSettings{});
    QTemporaryDir dir;
    MakeEdgeCaseFolder(fs::path(dir.path().toStdString()));
    TMainForm form;
    TDirForm* window = form.OpenTreeWindow(dir.path().toStdString() + "/");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The tree is complete only once the scan has finished, so this must come before its lines are
    // compared; a failed wait ends the test.
    ASSERT_TRUE(WaitFinished(*window));
    EXPECT_EQ(TreeLines(window->Tree()), EdgeCaseLines(dir.path().toStdString() + "/"));

    // With disk usage the dot-folder is walked and counted.
    TScanOptions diskUsage;
    diskUsage.DiskUsage = true;
    // The options must be set before the next window is opened, as its scan starts with the
    // opening.
    form.SetScanOptions(diskUsage);
    TDirForm* counted = form.OpenTreeWindow(dir.path().toStdString() + "/");
    ASSERT_TRUE(WaitFinished(*counted));
    // One line ending in ".cache" is enough; its figures and its place in the tree are not
    // checked.
    bool dotFolder = false;
    for (const std::string& line : TreeLines(counted->Tree()))
        dotFolder = dotFolder || line.ends_with(".cache");
    EXPECT_TRUE(dotFolder);
}
