// kvastra-cli rename on several files or folders, its log and its undo, end to end.
#include "CliRun.h"
#include "Mp3Fixture.h"
#include "MpegInfo/TMPEGAudio.h"
#include "TagFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Contents(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path().string());
    return files;
}

std::set<std::string> Names(const fs::path& root)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.insert(fs::relative(entry.path(), root).string());
    return names;
}

class CliRenameBatch : public ::testing::Test {
protected:
    // An MP3 file of the music folder; its path.
    std::string Mp3(const std::string& name, const std::string& tag = "")
    {
        fs::create_directories(fs::path(Music(name)).parent_path());
        WriteBytes(Music(name), Frames(2) + tag);
        return Music(name);
    }
    std::string Music(const std::string& name) const { return Dir.File("music/" + name); }
    TCliRun Rename(const std::vector<std::string>& args)
    {
        std::vector<std::string> words{"rename"};
        words.insert(words.end(), args.begin(), args.end());
        return RunCli(words, Dir.File("err"));
    }
    // Whether the folder stays writable although its write permission is taken away (root's
    // capabilities); then the test cannot show a denial.
    static bool WritableWhenReadOnly(const std::string& folder)
    {
        ::chmod(folder.c_str(), 0555);
        if (::access(folder.c_str(), W_OK) != 0)
            return false;
        ::chmod(folder.c_str(), 0755);
        return true;
    }
    TTempFolder Dir;
};

TEST_F(CliRenameBatch, OneNameForTwoFilesOrANameThatExistsIsRefusedByNameTheOthersGoAhead)
{
    const std::string ab = Mp3("a-b.mp3"), ab2 = Mp3("a_-_b.mp3"), cd = Mp3("c-d.mp3"), gh = Mp3("g_h.mp3");
    WriteBytes(Music("c - d.mp3"), "keep me");
    const std::map<std::string, std::string> before = Contents(Dir.Path / "music");
    const TCliRun run = Rename({"--split", ab, ab2, cd, gh});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: rename: " + ab + ": would get the name \"a - b.mp3\", as would " + ab2 + "\n" +
                           "kvastra-cli: rename: " + ab2 + ": would get the name \"a - b.mp3\", as would " + ab + "\n" +
                           "kvastra-cli: rename: " + cd + ": a file named \"c - d.mp3\" exists already\n");
    EXPECT_EQ(run.Out, gh + " -> " + Music("g h.mp3") + "\n");
    std::map<std::string, std::string> after = Contents(Dir.Path / "music");
    ASSERT_EQ(after.erase("g h.mp3"), 1u);
    std::map<std::string, std::string> untouched = before;
    untouched.erase("g_h.mp3");
    EXPECT_TRUE(after == untouched); // the refused files keep their names, bytes and tags

    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(Music("g h.mp3"));
    EXPECT_EQ(audio.Title(), "g h"); // no hyphen: the whole name is the title
}

TEST_F(CliRenameBatch, ADryRunPrintsEachRenameAndChangesNothing)
{
    Mp3("x_y.mp3");
    Mp3("Album/01-intro.MP3");
    Mp3("Album/z - w.mp3", TagBlock("Song?", "Band"));
    WriteBytes(Music("Album/notes.txt"), "no MP3");
    const std::map<std::string, std::string> before = Contents(Dir.Path / "music");
    const TCliRun run = Rename({"--split", "-r", "--dry-run", "--portable", "--log", Dir.File("log"), Music("")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, Music("Album/01-intro.MP3") + " -> " + Music("Album/01 - intro.mp3") + "\n" +
                           Music("Album/z - w.mp3") + " -> " + Music("Album/Band - Song_.mp3") + "\n" +
                           Music("x_y.mp3") + " -> " + Music("x y.mp3") + "\n");
    EXPECT_TRUE(Contents(Dir.Path / "music") == before);
    EXPECT_FALSE(fs::exists(Dir.File("log")));
}

// A tree renamed with a log and undone: every name comes back byte for byte, the awkward
// ones too (a newline, a TAB, a backslash, bytes that are not UTF-8). Dot-folders are left
// out, as in the tree window.
TEST_F(CliRenameBatch, AFolderTreeRenamedWithALogAndUndone)
{
    const std::string awkward = "new\nline\ttab\\ \xff\xfe_x.mp3";
    for (const std::string& name :
         std::vector<std::string>{"a_b.mp3", "Disc 1/c_d.mp3", "Disc 1/Deep/e_f.mp3", "Disc 1/" + awkward,
                                  std::string(".hidden/g_h.mp3"), std::string("keep - me.mp3")})
        Mp3(name);
    WriteBytes(Music("Disc 1/cover.jpg"), "jpeg");
    const std::set<std::string> before = Names(Dir.Path / "music");
    const std::string log = Dir.File("renames.log");

    TCliRun run = Rename({"-r", "--split", "--log", log, Music("")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::set<std::string> renamed = Names(Dir.Path / "music");
    for (const std::string& name : std::vector<std::string>{
             "a b.mp3", "Disc 1/c d.mp3", "Disc 1/Deep/e f.mp3", "Disc 1/new\nline\ttab\\ \xff\xfe x.mp3",
             std::string(".hidden/g_h.mp3"), std::string("keep - me.mp3"), std::string("Disc 1/cover.jpg")})
        EXPECT_TRUE(renamed.contains(name)) << name;
    const std::string logText = ReadBytes(log);
    EXPECT_EQ(std::count(logText.begin(), logText.end(), '\n'), 5); // the header and four renames
    EXPECT_NE(logText.find("new\\nline\\ttab\\\\ \\xff\\xfe_x.mp3\t"), std::string::npos) << logText;

    run = Rename({"--undo", log});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Names(Dir.Path / "music"), before);
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), Music("a b.mp3") + " -> " + Music("a_b.mp3")) // the last first
        << run.Out;
}

TEST_F(CliRenameBatch, AnUndoLeavesTheFileThatChangedAndNamesIt)
{
    const std::string ab = Mp3("a_b.mp3"), cd = Mp3("c_d.mp3"), ef = Mp3("e_f.mp3");
    const std::string log = Dir.File("renames.log");
    ASSERT_EQ(Rename({"--log", log, ab, cd, ef}).Status, 0);
    WriteBytes(Music("c d.mp3"), ReadBytes(Music("c d.mp3")) + "edited");

    const TCliRun run = Rename({"--undo", log});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: rename: " + Music("c d.mp3") +
                           ": changed since it was renamed (its size, modification time or inode differ from the "
                           "log); left as it is\n");
    EXPECT_EQ(run.Out, Music("e f.mp3") + " -> " + ef + "\n" + Music("a b.mp3") + " -> " + ab + "\n");
    EXPECT_EQ(Names(Dir.Path / "music"), (std::set<std::string>{"a_b.mp3", "c d.mp3", "e_f.mp3"}));
    EXPECT_TRUE(ReadBytes(Music("c d.mp3")).ends_with("edited"));
}

// Every kind of tag of the shared table, one per folder, renamed with -r and a log, then
// undone. A file with an ID3v2 tag is written anew beside itself (another inode): the log
// holds it as it is after its rename, so the undo finds it unchanged.
TEST_F(CliRenameBatch, EveryKindOfTagIsRenamedAndUndone)
{
    const std::vector<tagfixture::TTagCase> cases = tagfixture::TagCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fs::create_directories(Music(std::to_string(i)));
        WriteBytes(Music(std::to_string(i) + "/case.mp3"), cases[i].Bytes);
    }
    const std::string log = Dir.File("renames.log");
    TCliRun run = Rename({"-r", "--log", log, Music("")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const tagfixture::TTagCase& c = cases[i];
        const std::string proposal = *c.Source ? std::string(c.Artist) + " - " + c.Title + ".mp3" : "case.mp3";
        EXPECT_TRUE(fs::exists(Music(std::to_string(i) + "/" + proposal))) << c.Name;
    }
    run = Rename({"--undo", log});
    EXPECT_EQ(run.Status, 0) << run.Err;
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Names(Music(std::to_string(i))), std::set<std::string>{"case.mp3"}) << cases[i].Name;
}

// One file: the proposal and the new path, as always; --portable and --log work for it too.
TEST_F(CliRenameBatch, OneFileKeepsItsOutputAndTakesTheNewOptions)
{
    const std::string file = Mp3("x.mp3", TagBlock("Why?", "AC/DC"));
    const std::string log = Dir.File("renames.log");
    TCliRun run = Rename({"--split", "--portable", "--log", log, file});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "AC/DC - Why?.mp3\n" + Music("AC_DC - Why_.mp3") + "\n");
    run = Rename({"--undo", log});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(CliRenameBatch, WrongUsesAreRefused)
{
    const std::string ab = Mp3("a_b.mp3"), cd = Mp3("c_d.mp3");
    EXPECT_EQ(Rename({"--name", "x.mp3", ab, cd}).Status, 2);
    EXPECT_EQ(Rename({"--undo", Dir.File("log"), ab}).Status, 2);
    EXPECT_EQ(Rename({"--undo", Dir.File("log"), "--split"}).Status, 2);
    fs::create_directory(Dir.Path / "music/Album");
    TCliRun run = Rename({ab, Music("Album")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "kvastra-cli: rename: " + Music("Album") + ": a folder; give -r to rename the MP3 files below it\n");
    EXPECT_TRUE(fs::exists(Music("a b.mp3")));

    // A log that is no log is neither written to nor undone.
    run = Rename({"--log", cd, Music("a b.mp3")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(cd + ": not a rename log"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(cd), Frames(2));
    run = Rename({"--undo", cd});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(cd + ": not a rename log"), std::string::npos) << run.Err;
}

// A rename denied in a read-only folder is named and not logged; the other folder's files are
// renamed and logged, and the undo brings back exactly those.
TEST_F(CliRenameBatch, ARenameDeniedInAReadOnlyFolderIsNamedAndNotLogged)
{
    const std::string open = Mp3("Open/a_b.mp3"), shut = Mp3("Shut/c_d.mp3");
    if (WritableWhenReadOnly(Music("Shut")))
        GTEST_SKIP() << "the folder stays writable (root's capabilities)";
    const std::string log = Dir.File("renames.log");
    TCliRun run = Rename({"-r", "--log", log, Music("")});
    ::chmod(Music("Shut").c_str(), 0755);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: rename: Cannot rename \"" + shut + "\" to \"c d.mp3\": Permission denied\n");
    EXPECT_EQ(run.Out, open + " -> " + Music("Open/a b.mp3") + "\n");
    EXPECT_EQ(Names(Dir.Path / "music"), (std::set<std::string>{"Open", "Open/a b.mp3", "Shut", "Shut/c_d.mp3"}));
    const std::string logText = ReadBytes(log);
    EXPECT_EQ(logText.find("c_d"), std::string::npos) << logText;

    run = Rename({"--undo", log});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Names(Dir.Path / "music"), (std::set<std::string>{"Open", "Open/a_b.mp3", "Shut", "Shut/c_d.mp3"}));
}

// A log that cannot be made stops the command before any file is touched.
TEST_F(CliRenameBatch, ALogInAFolderThatCannotBeWrittenRenamesNothing)
{
    Mp3("a_b.mp3");
    Mp3("c_d.mp3");
    fs::create_directory(Dir.Path / "logs");
    if (WritableWhenReadOnly(Dir.File("logs")))
        GTEST_SKIP() << "the folder stays writable (root's capabilities)";
    const std::map<std::string, std::string> before = Contents(Dir.Path / "music");
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{Music("a_b.mp3")}, std::vector<std::string>{Music("a_b.mp3"), Music("c_d.mp3")}}) {
        std::vector<std::string> args{"--split", "--log", Dir.File("logs/renames.log")};
        args.insert(args.end(), files.begin(), files.end());
        const TCliRun run = Rename(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "kvastra-cli: rename: " + Dir.File("logs/renames.log") + ": Permission denied\n");
        EXPECT_EQ(run.Out, "");
    }
    ::chmod(Dir.File("logs").c_str(), 0755);
    EXPECT_TRUE(Contents(Dir.Path / "music") == before); // neither renamed nor tagged
    EXPECT_TRUE(fs::is_empty(Dir.Path / "logs"));
}

} // namespace
