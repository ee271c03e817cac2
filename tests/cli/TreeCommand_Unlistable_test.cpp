// kvastra-cli tree on a folder it cannot list: one line on standard error names it, the
// tree shows it as 0 bytes with no entries, and the exit status stays 0; in the text and
// in the ncdu export alike.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(CliTreeUnlistable, AFolderThatCannotBeListedIsNamedAndShownEmpty)
{
    TTempFolder dir, scratch;
    fs::create_directories(dir.Path / "first/locked");
    fs::create_directories(dir.Path / "second");
    WriteBytes(dir.File("first/locked/hidden.mp3"), std::string(300000, 'x'));
    WriteBytes(dir.File("first/a.mp3"), std::string(200000, 'x'));
    WriteBytes(dir.File("second/b.mp3"), std::string(100000, 'x'));
    fs::permissions(dir.Path / "first/locked", fs::perms::none);
    // A process with CAP_DAC_READ_SEARCH (root, as a rule) lists it all the same; the test
    // command runs this test again with the capabilities dropped.
    if (DIR* listing = ::opendir(dir.File("first/locked").c_str())) {
        ::closedir(listing);
        fs::permissions(dir.Path / "first/locked", fs::perms::owner_all);
        GTEST_SKIP() << "this process may list a folder without permissions";
    }
    const std::string root = dir.Path.string() + "/";
    const std::string named =
        "kvastra-cli: tree: " + root + "first/locked/: cannot list the folder: Permission denied\n";

    const TCliRun text = RunCli({"tree", dir.Path.string(), "--alphabetize"}, scratch.File("err"));
    const TCliRun ncdu = RunCli({"tree", dir.Path.string(), "--format", "ncdu"}, scratch.File("err"));
    // The folder itself, given as DIR: named by its absolute path.
    const TCliRun itself = RunCli({"tree", dir.File("first/locked")}, scratch.File("err"));
    fs::permissions(dir.Path / "first/locked", fs::perms::owner_all);

    EXPECT_EQ(text.Status, 0);
    EXPECT_EQ(text.Err, named);
    EXPECT_EQ(text.Out, " " + root + "\r\n\t first\r\n\t\t a.mp3\r\n\t\t locked\r\n\t second\r\n\t\t b.mp3\r\n");

    EXPECT_EQ(ncdu.Status, 0);
    EXPECT_EQ(ncdu.Err, named);
    const std::string locked = ncdu.Out.substr(ncdu.Out.find(R"("name":"locked")"));
    EXPECT_NE(locked.substr(0, locked.find('}')).find(R"("read_error":true)"), std::string::npos) << ncdu.Out;
    EXPECT_EQ(ncdu.Out.find("hidden.mp3"), std::string::npos) << ncdu.Out;

    EXPECT_EQ(itself.Status, 0);
    EXPECT_EQ(itself.Err, "kvastra-cli: tree: " + root + "first/locked/: cannot list the folder: Permission denied\n");
    EXPECT_EQ(itself.Out, "    0.0  " + root + "first/locked/\r\n");
}

// A folder that can be read but not searched (r--) lists its names, but none of its
// entries can be stat-ed: it is named and shown as one that cannot be listed, its names
// left out of the text and the export, and the export marks it read_error.
TEST(CliTreeUnlistable, AFolderThatCannotBeSearchedIsNamedAndShownEmpty)
{
    TTempFolder dir, scratch;
    fs::create_directories(dir.Path / "readable/sub");
    WriteBytes(dir.File("readable/hidden.mp3"), std::string(300000, 'x'));
    WriteBytes(dir.File("readable/sub/deeper.mp3"), std::string(300000, 'x'));
    WriteBytes(dir.File("a.mp3"), std::string(200000, 'x'));
    fs::permissions(dir.Path / "readable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A process with CAP_DAC_READ_SEARCH (root, as a rule) searches it all the same; the
    // test command runs this test again with the capabilities dropped.
    if (::access(dir.File("readable/hidden.mp3").c_str(), F_OK) == 0) {
        fs::permissions(dir.Path / "readable", fs::perms::owner_all);
        GTEST_SKIP() << "this process may search a folder without permissions";
    }
    const std::string root = dir.Path.string() + "/";
    const std::string named = "kvastra-cli: tree: " + root + "readable/: cannot list the folder: Permission denied\n";

    const TCliRun text = RunCli({"tree", dir.Path.string()}, scratch.File("err"));
    const TCliRun ncdu = RunCli({"tree", dir.Path.string(), "--format", "ncdu"}, scratch.File("err"));
    fs::permissions(dir.Path / "readable", fs::perms::owner_all);

    EXPECT_EQ(text.Status, 0);
    EXPECT_EQ(text.Err, named);
    EXPECT_EQ(text.Out, "    0.2  " + root + "\r\n\t    0.2  a.mp3\r\n\t    0.0  readable\r\n");

    EXPECT_EQ(ncdu.Status, 0);
    EXPECT_EQ(ncdu.Err, named);
    const std::string readable = ncdu.Out.substr(ncdu.Out.find(R"("name":"readable")"));
    EXPECT_NE(readable.substr(0, readable.find('}')).find(R"("read_error":true)"), std::string::npos) << ncdu.Out;
    for (const char* name : {"hidden.mp3", "sub", "deeper.mp3"})
        EXPECT_EQ(ncdu.Out.find(name), std::string::npos) << name << ": " << ncdu.Out;
}

} // namespace
