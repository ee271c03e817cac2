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

// Out of descriptors, UndefinedBehaviorSanitizer's check of a dynamic type cannot make the
// pipe through which it reads the object, and reports a sound virtual call as a fault (no
// suppression applies to an object it could not read): a run under a low limit of open
// files is tested in the build without the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

class CliOutputFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(Dir.Path / "Lists");
        fs::create_directory(Dir.Path / "Music");
        WriteBytes(Dir.File("Music/a.bin"), std::string(3000, 'x'));
        // A comb of 40 levels, which a scan cannot walk with too few open files: each level
        // holds the next and a side folder, so the walk keeps a level's folder open while
        // its side folder waits (a plain chain needs only a few descriptors at any depth).
        fs::path chain = Dir.Path / "Chain";
        for (int i = 0; i < 40; ++i) {
            chain /= "d" + std::to_string(i);
            fs::create_directories(chain.parent_path() / "side");
        }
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

    // A limit of open files under which the scan of Chain ends early: the middle of the
    // limits that end it, from the lowest at which the program still starts (how many files
    // the process has open before the scan depends on the libraries and the sanitizers) to
    // the highest, below which the comb's levels cannot all be held; a descriptor more or
    // less, as the turns of the walk's threads fall, stays inside that range.
    std::string EarlyEndLimit()
    {
        // The very run of the case below, an old file to keep included, on one thread.
        const auto endsEarly = [this](int limit) {
            WriteBytes(Out, "old\n");
            const TCliRun run = Run(FewFiles(std::to_string(limit)),
                                    {"tree", Dir.File("Chain"), "--threads", "1", "--format", "ncdu", "-o", Out});
            return run.Err.find("the scan ended early") != std::string::npos;
        };
        std::vector<int> ending;
        for (int limit = 80; limit > 3; --limit)
            if (endsEarly(limit))
                ending.push_back(limit);
        EXPECT_GE(ending.size(), 5u) << "too few limits of open files end the scan early";
        return std::to_string(ending.empty() ? 4 : ending[ending.size() / 2]);
    }

    // The shell's words before kvastra-cli for a run with at most `limit` open files.
    static std::string FewFiles(const std::string& limit) { return "ulimit -n " + limit + "; exec "; }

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
         Sanitized ? std::string() : FewFiles(EarlyEndLimit()),
         {"tree", Dir.File("Chain"), "--threads", "1", "--format", "ncdu", "-o", Out},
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
        if (Sanitized && c.Before.empty()) // the run under a low limit of open files
            continue;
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
