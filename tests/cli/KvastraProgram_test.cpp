// The program kvastra end to end, started offscreen: without XDG_RUNTIME_DIR (a root
// shell, ssh), Qt's fallback to a runtime folder of its own is not announced on standard
// error.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(KvastraProgram, StartsWithoutAWordOnXdgRuntimeDir)
{
    TTempFolder dir, temp;
    WriteBytes(dir.File("a.mp3"), std::string(5000, 'x'));
    const std::string runtime = temp.File(std::string("runtime-") + ::getpwuid(::geteuid())->pw_name);
    // The program runs until its runtime folder exists (Qt makes it, after its warning, when
    // it falls back to it) and a second more, then is stopped.
    const std::string command =
        "env -u XDG_RUNTIME_DIR TMPDIR=" + ShellQuote(temp.Path.string()) + " QT_QPA_PLATFORM=offscreen " +
        ShellQuote(KVASTRA_GUI) + " " + ShellQuote(dir.Path.string()) + " 2>" + ShellQuote(temp.File("err")) +
        " </dev/null & pid=$!; for i in $(seq 300); do [ -d " + ShellQuote(runtime) +
        " ] && break; sleep 0.1; done; sleep 1; kill $pid; wait $pid; [ -d " + ShellQuote(runtime) + " ]";
    const TCliRun run = RunShell(command);
    EXPECT_EQ(run.Status, 0) << "the program made no runtime folder";
    const std::string err = ReadBytes(temp.File("err"));
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    EXPECT_EQ(err.find("QStandardPaths"), std::string::npos) << err;
}

} // namespace
