// "-o FILE or standard output": a file is replaced only by a command that succeeds, and the
// faults a disk gives (full, a short write, a folder that cannot be written) are reported
// naming the output, with an existing file left as it was and nothing left beside it.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CliOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(Dir.Path / "Music");
        fs::create_directory(Dir.Path / "Lists");
        // A report of 100 KB from a folder without MP3 files: the header alone.
        WriteBytes(Scratch.File("big.tpl"), "[header]\n" + std::string(100 * 1024, 'x') + "\n");
        WriteBytes(Out, "old\n");
    }

    // `kvastra-cli report` run through a shell, `before` in front of the program.
    TCliRun Report(const std::string& output, const std::string& before = "", const std::string& tpl = "big.tpl")
    {
        const std::string command = before + ShellQuote(KVASTRA_CLI) + " report --template " +
                                    ShellQuote(Scratch.File(tpl)) + " " + output + " " + ShellQuote(Dir.File("Music")) +
                                    " 2>" + ShellQuote(Scratch.File("err"));
        TCliRun run = RunShell(command);
        run.Err = ReadBytes(Scratch.File("err"));
        return run;
    }

    std::set<std::string> ListsFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir.Path / "Lists"))
            names.insert(entry.path().filename().string());
        return names;
    }

    TTempFolder Dir, Scratch;
    const std::string Out = Dir.File("Lists/out.txt");
};

TEST_F(CliOutput, TheFileIsReplacedOnlyWhenTheCommandSucceeds)
{
    ::chmod(Out.c_str(), 0640);
    fs::create_symlink("out.txt", Dir.Path / "Lists/link.txt");
    WriteBytes(Scratch.File("small.tpl"), "[header]\nnew\n");
    ASSERT_EQ(Report("-o " + ShellQuote(Dir.File("Lists/link.txt")), "", "small.tpl").Status, 0);
    EXPECT_EQ(ReadBytes(Out), "new\n");
    EXPECT_TRUE(fs::is_symlink(Dir.Path / "Lists/link.txt"));
    EXPECT_EQ(fs::status(Out).permissions() & fs::perms::all, fs::perms(0640));

    // A template that fails part way (an item wider than allowed, after the header).
    WriteBytes(Scratch.File("wide.tpl"), "[header]\nheader\n[footer]\n%FC,R,5000%\n");
    const TCliRun run = Report("-o " + ShellQuote(Out), "", "wide.tpl");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("kvastra-cli: report: " + Scratch.File("wide.tpl") + ": the template could not be expanded"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(Out), "new\n");
    EXPECT_EQ(ListsFolder(), (std::set<std::string>{"link.txt", "out.txt"}));
}

TEST_F(CliOutput, DiskFaultsNameTheOutputAndKeepTheOldFile)
{
    const std::string out = ShellQuote(Out);
    const struct {
        std::string Output, Before, Message;
    } cases[] = {
        {"-o /dev/full", "", "kvastra-cli: report: /dev/full: No space left on device\n"},
        {">/dev/full", "", "kvastra-cli: report: standard output: No space left on device\n"},
        // A short write: the file size limit stops the write part way (SIGXFSZ ignored).
        {"-o " + out, "ulimit -f 4; trap '' XFSZ; ", "kvastra-cli: report: " + Out + ": File too large\n"},
    };
    for (const auto& c : cases) {
        const TCliRun run = Report(c.Output, c.Before);
        EXPECT_EQ(run.Status, 1) << c.Output;
        EXPECT_EQ(run.Err, c.Message);
        EXPECT_EQ(ReadBytes(Out), "old\n");
        EXPECT_EQ(ListsFolder(), std::set<std::string>{"out.txt"});
    }
    // The tree command writes through the same output.
    const TCliRun tree =
        RunCli({"tree", Dir.File("Music"), "--format", "ncdu", "-o", "/dev/full"}, Scratch.File("err"));
    EXPECT_EQ(tree.Status, 1);
    EXPECT_EQ(tree.Err, "kvastra-cli: tree: /dev/full: No space left on device\n");
}

// A full file system: a 16 KB tmpfs over the output's folder, in a mount namespace of the
// test's own.
TEST_F(CliOutput, AFullFileSystemKeepsTheOldFile)
{
    const std::string lists = ShellQuote(Dir.File("Lists"));
    const std::string mount =
        "unshare -rm sh -c " +
        ShellQuote("mount -t tmpfs -o size=16k tmpfs " + lists + " && echo old >" + ShellQuote(Out) + " && " +
                   ShellQuote(KVASTRA_CLI) + " report --template " + ShellQuote(Scratch.File("big.tpl")) + " -o " +
                   ShellQuote(Out) + " " + ShellQuote(Dir.File("Music")) + "; echo status $?; cat " + ShellQuote(Out) +
                   "; ls -A " + lists);
    if (RunShell("unshare -rm true 2>/dev/null").Status != 0)
        GTEST_SKIP() << "no mount namespace can be made here";
    const TCliRun run = RunShell(mount + " 2>" + ShellQuote(Scratch.File("err")));
    EXPECT_EQ(run.Out, "status 1\nold\nout.txt\n");
    EXPECT_EQ(ReadBytes(Scratch.File("err")), "kvastra-cli: report: " + Out + ": No space left on device\n");
}

// In a folder the user may not write, nothing can be made beside the file: a writable file
// is written in place (keeping its inode and mode), as the shell's ">" would; a read-only
// file still fails naming it, left as it was, and so does a new file. A write that fails
// part way there (a short write: the file size limit) is reported with status 1 naming the
// file; any other failure to make the temporary file is no reason to write in place. A
// read-only file in a writable folder is not replaced either: the rename could, the user
// may not.
TEST_F(CliOutput, InAFolderThatCannotBeWrittenOnlyAWritableFileIsWrittenInPlace)
{
    WriteBytes(Scratch.File("small.tpl"), "[header]\nnew\n");
    // A name whose temporary name (".NAME.XXXXXX") is too long: that error is the folder's
    // fault no more than the file's, and is no reason to write in place.
    const std::string longName(250, 'n');
    WriteBytes(Dir.File("Lists/" + longName), "old\n");
    ::chmod(Out.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(::stat(Out.c_str(), &before), 0);
    ::chmod(Dir.File("Lists").c_str(), 0555);
    if (::access(Dir.File("Lists").c_str(), W_OK) == 0) {
        ::chmod(Dir.File("Lists").c_str(), 0755);
        GTEST_SKIP() << "the folder stays writable (root's capabilities)";
    }
    TCliRun run = Report("-o " + ShellQuote(Out), "", "small.tpl");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadBytes(Out), "new\n");
    struct stat after {};
    ASSERT_EQ(::stat(Out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);

    run = Report("-o " + ShellQuote(Out), "ulimit -f 4; trap '' XFSZ; ");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: report: " + Out + ": File too large\n");
    const std::string cut = ReadBytes(Out);
    EXPECT_LT(cut.size(), 100u * 1024) << "cut short where the write failed";
    EXPECT_EQ(cut, std::string(cut.size(), 'x'));

    const std::string created = Dir.File("Lists/new.txt");
    run = Report("-o " + ShellQuote(created));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: report: " + created + ": cannot create a file in its folder: Permission denied\n");
    run = Report("-o " + ShellQuote(Dir.File("Lists/" + longName)));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: report: " + Dir.File("Lists/" + longName) +
                           ": cannot create a file in its folder: File name too long\n");
    EXPECT_EQ(ReadBytes(Dir.File("Lists/" + longName)), "old\n");

    WriteBytes(Out, "old\n");
    ::chmod(Out.c_str(), 0444);
    for (const mode_t folder : {0555, 0755}) {
        ::chmod(Dir.File("Lists").c_str(), folder);
        run = Report("-o " + ShellQuote(Out));
        EXPECT_EQ(run.Status, 1) << folder;
        EXPECT_EQ(run.Err, "kvastra-cli: report: " + Out + ": Permission denied\n") << folder;
        EXPECT_EQ(ReadBytes(Out), "old\n") << folder;
    }
    EXPECT_EQ(ListsFolder(), (std::set<std::string>{"out.txt", longName}));
}

// A full file system under a folder that cannot be written, so that the file is written in
// place: the write that fails is reported with status 1 naming the file. A 16 KB tmpfs in
// a mount namespace of the test's own, the program run there without capabilities.
TEST_F(CliOutput, AFullFileSystemFailsAWriteInPlace)
{
    if (RunShell("unshare -rm true 2>/dev/null").Status != 0)
        GTEST_SKIP() << "no mount namespace can be made here";
    const std::string lists = ShellQuote(Dir.File("Lists"));
    const std::string inside =
        "mount -t tmpfs -o size=16k tmpfs " + lists + " && echo old >" + ShellQuote(Out) + " && chmod 555 " + lists +
        " && setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all -- " + ShellQuote(KVASTRA_CLI) +
        " report --template " + ShellQuote(Scratch.File("big.tpl")) + " -o " + ShellQuote(Out) + " " +
        ShellQuote(Dir.File("Music")) + "; echo status $?; head -c 3 " + ShellQuote(Out) + "; ls -A " + lists;
    const TCliRun run = RunShell("unshare -rm sh -c " + ShellQuote(inside) + " 2>" + ShellQuote(Scratch.File("err")));
    EXPECT_EQ(run.Out, "status 1\nxxxout.txt\n") << "the old file cut short, nothing beside it";
    EXPECT_EQ(ReadBytes(Scratch.File("err")), "kvastra-cli: report: " + Out + ": No space left on device\n");
}

} // namespace
