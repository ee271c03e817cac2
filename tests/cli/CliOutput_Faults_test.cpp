// "-o FILE" where it goes wrong in ways the other tests do not reach: the mode of a new file,
// an -o given twice or without a value, a scan that ends early, and a flush to the disk that
// fails. An existing FILE is kept whole whenever the command fails.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class CliOutputFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(Dir.Path / "Lists");
        fs::create_directory(Dir.Path / "Music");
        WriteBytes(Dir.File("Music/a.bin"), std::string(3000, 'x'));
        // A chain of 40 folders, which a scan cannot walk with too few open files.
        fs::path chain = Dir.Path / "Chain";
        for (int i = 0; i < 40; ++i)
            chain /= "d" + std::to_string(i);
        fs::create_directories(chain);
        WriteBytes((chain / "file").string(), "x");
    }

    // kvastra-cli with `args`, through sh -c with `before` in front of it (which execs it).
    TCliRun Run(const std::string& before, const std::vector<std::string>& args)
    {
        std::string command = before + ShellQuote(KVASTRA_CLI);
        for (const std::string& arg : args)
            command += " " + ShellQuote(arg);
        TCliRun run =
            RunShell("sh -c " + ShellQuote(command) + " </dev/null >/dev/null 2>" + ShellQuote(Scratch.File("err")));
        run.Err = ReadBytes(Scratch.File("err"));
        return run;
    }

    // A limit of open files under which the scan of Chain always ends early: the lowest at
    // which the program still starts and its scan ends early (how many files the process
    // has open before the scan depends on the libraries). Higher limits end it only when
    // the workers' turns fall one way: the walk keeps only a few descriptors, and how many
    // at once depends on how far a folder's listing is when its sub-folder is opened.
    std::string EarlyEndLimit()
    {
        // The very run of the case below, an old file to keep included.
        const auto endsEarly = [this](int limit) {
            WriteBytes(Out, "old\n");
            const TCliRun run = Run("ulimit -n " + std::to_string(limit) + "; exec ",
                                    {"tree", Dir.File("Chain"), "--format", "ncdu", "-o", Out});
            return run.Err.find("the scan ended early") != std::string::npos;
        };
        int lowest = 0;
        for (int limit = 32; limit > 3; --limit) {
            if (endsEarly(limit))
                lowest = limit;
            else if (lowest)
                break; // too few to start at all
        }
        EXPECT_NE(lowest, 0) << "no limit of open files ends the scan early";
        return std::to_string(lowest ? lowest : 4);
    }

    std::set<std::string> ListsFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir.Path / "Lists"))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string Mode(const std::string& path) const
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return "none";
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", st.st_mode & 07777);
        return octal;
    }

    TTempFolder Dir, Scratch;
    const std::string Music = Dir.File("Music");
    const std::string Out = Dir.File("Lists/out.txt");
    const std::string Second = Dir.File("Lists/second.txt");
};

TEST_F(CliOutputFaults, OutputFaults)
{
    const std::string usage = "kvastra-cli: tree: -o needs a value\nTry 'kvastra-cli tree --help'.\n";
    const struct {
        std::string What, Before;
        std::vector<std::string> Args;
        bool OldFile; // out.txt holds "old\n" before the run
        int Status;
        std::string Err; // the whole of standard error, or with "..." in front: a part of it
        std::function<void()> Check;
    } cases[] = {
        {"a new file under umask 022",
         "umask 022; exec ",
         {"tree", Music, "-o", Out},
         false,
         0,
         "",
         [&] { EXPECT_EQ(Mode(Out), "0644"); }},
        {"a new file under umask 077",
         "umask 077; exec ",
         {"tree", Music, "-o", Out},
         false,
         0,
         "",
         [&] { EXPECT_EQ(Mode(Out), "0600"); }},
        {"-o twice: the last one wins",
         "exec ",
         {"tree", Music, "-o", Out, "-o", Second},
         true,
         0,
         "",
         [&] {
             EXPECT_EQ(ReadBytes(Out), "old\n");
             EXPECT_NE(ReadBytes(Second).find("a.bin"), std::string::npos);
         }},
        {"-o without a value",
         "exec ",
         {"tree", Music, "-o"},
         true,
         2,
         usage,
         [&] { EXPECT_EQ(ListsFolder(), std::set<std::string>{"out.txt"}); }},
        {"a scan that ends early",
         "ulimit -n " + EarlyEndLimit() + "; exec ",
         {"tree", Dir.File("Chain"), "--format", "ncdu", "-o", Out},
         true,
         1,
         "...: the scan ended early: ",
         [&] {
             EXPECT_EQ(ReadBytes(Out), "old\n");
             EXPECT_EQ(ListsFolder(), std::set<std::string>{"out.txt"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const auto& entry : fs::directory_iterator(Dir.Path / "Lists"))
            fs::remove(entry.path());
        if (c.OldFile)
            WriteBytes(Out, "old\n");
        const TCliRun run = Run(c.Before, c.Args);
        EXPECT_EQ(run.Status, c.Status);
        if (c.Err.starts_with("..."))
            EXPECT_NE(run.Err.find(c.Err.substr(3)), std::string::npos) << run.Err;
        else
            EXPECT_EQ(run.Err, c.Err);
        c.Check();
    }
}

// A flush to the disk that fails (a lost network file system, a disk error) fails the
// command: the written bytes may never have reached the disk, and the old file stays.
TEST_F(CliOutputFaults, AFailedFsyncKeepsTheOldFile)
{
    const std::string strace = "strace -f -qq -o /dev/null -e trace=fsync,fdatasync -e inject=fsync:error=EIO "
                               "-e inject=fdatasync:error=EIO ";
    if (RunShell(strace + "true 2>/dev/null").Status != 0)
        GTEST_SKIP() << "strace is missing, or may not trace here";
    WriteBytes(Out, "old\n");
    // The leak checker of a sanitizer build cannot work under a tracer.
    const TCliRun run = Run("export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; exec " + strace,
                            {"tree", Music, "-o", Out});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kvastra-cli: tree: " + Out + ": Input/output error\n");
    EXPECT_EQ(ReadBytes(Out), "old\n");
    EXPECT_EQ(ListsFolder(), std::set<std::string>{"out.txt"});
}

} // namespace
