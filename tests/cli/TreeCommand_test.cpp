/*
 * Runs the tree command as a separate process on small folders made for each test, and checks its
 * exit status, standard output and standard error. Files are given exact lengths, so the printed
 * sizes can be worked out beforehand. The failures tested fall in two groups: status 1 for a path
 * that cannot be used and status 2 for wrong usage. The thread count check also covers treemap and
 * report.
 */
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void MakeSized(const fs::path& path, uintmax_t size)
{
    // Parents are made first and the empty file is closed before resizing, since resize_file needs
    // an existing file.
    fs::create_directories(path.parent_path());
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

TEST(CliTree, FolderErrorsNameTheFolder)
{
    TTempFolder dir;
    MakeSized(dir.Path / "file.txt", 1);
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("missing"), dir.File("missing") + ": No such file or directory"},
        {dir.File("file.txt"), dir.File("file.txt") + ": not a folder"},
    };
    for (const auto& [folder, message] : cases) {
        const TCliRun run = RunCli({"tree", folder}, dir.File("err"));
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    // Without any folder it is a usage error, hence 2 and not 1.
    EXPECT_EQ(RunCli({"tree"}, dir.File("err")).Status, 2);
}

// --threads N changes how the folders are listed, never what is written; a count out of
// range is a usage error of the command that names the word.
TEST(CliTree, ThreadsChangeNothingWrittenAndTakeACount)
{
    TTempFolder dir;
    // Spreads 40 files of different sizes, 1 to 39001 bytes, over seven folders: f0 to f4 get six
    // each, f5 and f6 five.
    for (int i = 0; i < 40; ++i)
        MakeSized(dir.Path / ("f" + std::to_string(i % 7)) / ("g" + std::to_string(i)), 1000 * i + 1);
    const TCliRun one = RunCli({"tree", dir.Path.string(), "--threads", "1"}, dir.File("err"));
    ASSERT_EQ(one.Status, 0) << one.Err;
    // 256 is the top of the accepted range and far more threads than there are folders to list.
    for (const char* threads : {"3", "256"}) {
        const TCliRun many = RunCli({"tree", dir.Path.string(), "--threads", threads}, dir.File("err"));
        EXPECT_EQ(many.Status, 0) << many.Err;
        EXPECT_EQ(many.Out, one.Out) << threads;
    }
    for (const char* command : {"tree", "treemap", "report"}) {
        const TCliRun wrong = RunCli({command, dir.Path.string(), "--threads", "0"}, dir.File("err"));
        EXPECT_EQ(wrong.Status, 2) << command;
        EXPECT_NE(wrong.Err.find(std::string("kvastra-cli: ") + command +
                                 ": --threads takes a whole number from 1 to 256, not '0'"),
                  std::string::npos)
            << wrong.Err;
    }
}

// The folder reaches the scan as the folder chooser hands it: absolute, ending in "/",
// a link in the path kept as it is.
TEST(CliTree, ScansTheFolderAsChosenAndWritesTheFile)
{
    TTempFolder dir, scratch;
    // In units of 1048576 bytes the files are 5.0, 1.0 and 4.3, which gives Album 6.0 and the root
    // 10.3.
    MakeSized(dir.Path / "real/Album/a.mp3", 5242880);
    MakeSized(dir.Path / "real/Album/cover.jpg", 1048576);
    MakeSized(dir.Path / "real/c.MP3", 4508877);
    fs::create_directory_symlink(dir.Path / "real", dir.Path / "link");
    const std::string link = dir.File("link");
    const std::string expected = "   10.3  " + link +
                                 "/\r\n\t    6.0  Album\r\n\t\t    5.0  a.mp3\r\n"
                                 "\t\t    1.0  cover.jpg\r\n\t    4.3  c.MP3\r\n";

    TCliRun run = RunCli({"tree", link}, scratch.File("err"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);

    // The detour through Album/.. must come out as the same root line, with the link's name and
    // not that of the real folder.
    run = RunCli({"tree", "-o", scratch.File("tree.txt"), link + "/Album/.."}, scratch.File("err"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    std::ifstream saved(scratch.File("tree.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), expected);

    // Dropping takes c.MP3 as well as a.mp3, so the extension's case does not matter, and the
    // alphabetized tree has no sizes.
    run = RunCli({"tree", link, "--drop-mp3", "--alphabetize"}, scratch.File("err"));
    EXPECT_EQ(run.Out, " " + link + "/\r\n\t Album\r\n\t\t cover.jpg\r\n");

    run = RunCli({"tree", link, "-o", dir.File("no/such/out.txt")}, scratch.File("err"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: tree: " + dir.File("no/such/out.txt") +
                           ": cannot create a file in its folder: No such file or directory\n");
}

} // namespace
