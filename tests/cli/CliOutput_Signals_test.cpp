// "-o FILE" stopped by a signal: SIGINT, SIGTERM or SIGHUP part way through a tree of 20,000
// files leaves the old file as it was (or none, where there was none), nothing beside it, and
// the program dies of the signal. Both temporary files are tried: the unnamed one, and the
// named one kvastra-cli falls back on where /proc is not there to name the unnamed one by.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CliOutputSignals : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Tree = new TTempFolder;
        // 100 folders of 200 files, sparse, of sizes that differ.
        for (int d = 0; d < 100; ++d) {
            const fs::path folder = Tree->Path / ("d" + std::to_string(d));
            fs::create_directory(folder);
            for (int f = 0; f < 200; ++f) {
                const int fd =
                    ::open((folder / ("f" + std::to_string(f) + ".bin")).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::ftruncate(fd, off_t{f} * 4096 + d), 0);
                ::close(fd);
            }
        }
        const TTempFolder scratch;
        const TCliRun run = RunCli({"tree", Tree->Path.string(), "-o", scratch.File("new")}, scratch.File("err"));
        ASSERT_EQ(run.Status, 0);
        New = new std::string(ReadBytes(scratch.File("new")));
    }
    static void TearDownTestSuite()
    {
        delete New;
        New = nullptr;
        delete Tree;
        Tree = nullptr;
    }

    // Starts `kvastra-cli tree TREE -o OUT` through sh -c (`before` in front of the program,
    // which must exec it), sends `signal` after `delay`, and gives the wait status.
    int RunAndSignal(const std::string& before, int signal, std::chrono::milliseconds delay) const
    {
        const std::string command = "exec " + before + ShellQuote(KVASTRA_CLI) + " tree " +
                                    ShellQuote(Tree->Path.string()) + " -o " + ShellQuote(Out) +
                                    " </dev/null >/dev/null 2>" + ShellQuote(Scratch.File("err"));
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = -1;
        if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return -1;
        std::this_thread::sleep_for(delay);
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    std::set<std::string> Folder() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir.Path))
            names.insert(entry.path().filename().string());
        return names;
    }

    void Check(const std::string& before)
    {
        int signalled = 0;
        for (const bool hadFile : {true, false})
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                // Later and later, from the start to the scan and the writing, until a run
                // ends before its signal.
                for (int ms = 0; ms < 3000; ms = ms * 3 / 2 + 2) {
                    for (const auto& entry : fs::directory_iterator(Dir.Path))
                        fs::remove(entry.path()); // a run's leftovers do not fail the next
                    if (hadFile)
                        WriteBytes(Out, "old\n");
                    const int status = RunAndSignal(before, signal, std::chrono::milliseconds(ms));
                    const std::string what = "signal " + std::to_string(signal) + " after " + std::to_string(ms) +
                                             " ms" + (hadFile ? ", over a file" : ", no file before");
                    // Old or new: a signal that comes after the rename finds the new file
                    // in place, whole.
                    const std::set<std::string> names = Folder();
                    const bool none = names.empty() && !hadFile;
                    const bool old = names == std::set<std::string>{"out.txt"} && hadFile && ReadBytes(Out) == "old\n";
                    const bool replaced = names == std::set<std::string>{"out.txt"} && ReadBytes(Out) == *New;
                    EXPECT_TRUE(none || old || replaced) << what << ": " << ::testing::PrintToString(names);
                    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                        EXPECT_TRUE(replaced) << what;
                        break; // done before the signal came
                    }
                    ASSERT_TRUE(WIFSIGNALED(status)) << what << ": " << status << " " << ReadBytes(Scratch.File("err"));
                    EXPECT_EQ(WTERMSIG(status), signal) << what;
                    ++signalled;
                }
        EXPECT_GT(signalled, 0) << "every run ended before its signal came";
    }

    static TTempFolder* Tree;
    static std::string* New; // the whole output, from a run that no signal stopped
    TTempFolder Dir, Scratch;
    const std::string Out = Dir.File("out.txt");
};

TTempFolder* CliOutputSignals::Tree = nullptr;
std::string* CliOutputSignals::New = nullptr;

TEST_F(CliOutputSignals, ASignalLeavesTheOldFileAndNothingBeside)
{
    Check("");
}

// Without /proc (a tmpfs over it, in a mount namespace of the test's own) the unnamed file
// could not be named: the named temporary file is used, and the signal handler removes it.
TEST_F(CliOutputSignals, ASignalRemovesTheNamedTemporaryFile)
{
    if (RunShell("unshare -rm sh -c 'mount -t tmpfs none /proc' 2>/dev/null").Status != 0)
        GTEST_SKIP() << "no mount namespace can be made here";
    const std::string withoutProc = "unshare -rm sh -c 'mount -t tmpfs none /proc && exec \"$0\" \"$@\"' ";
    // A sanitizer build's runtime cannot do without /proc at exit.
    if (RunShell(withoutProc + ShellQuote(KVASTRA_CLI) + " --version >/dev/null 2>&1").Status != 0)
        GTEST_SKIP() << "kvastra-cli does not run without /proc here (a sanitizer build)";
    Check(withoutProc);
}

} // namespace
