// kvastra-cli tag end to end: the exit status and the message when a file cannot be written.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root may write to any file: the run drops every capability first, so the file's mode
// decides as it does for any other user.
std::vector<std::string> WithoutPrivileges()
{
    if (::geteuid() != 0)
        return {};
    return {"setpriv", "--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", "--"};
}

TEST(CliTag, AFileThatCannotBeWrittenFailsAndStaysAsItWas)
{
    TTempFolder dir;
    const std::string bytes = Frames(3) + TagBlock("Old", "Artist");
    WriteBytes(dir.File("locked.mp3"), bytes);
    ASSERT_EQ(::chmod(dir.File("locked.mp3").c_str(), 0444), 0);
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"tag", "--title", "New", dir.File("locked.mp3")}, "cannot write the tag: Permission denied"},
        {{"tag", "--remove", dir.File("locked.mp3")}, "cannot remove the tag: Permission denied"},
        {{"tag", "--title", "New", dir.File("missing.mp3")}, "cannot write the tag: no such file"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCli(c.Args, dir.File("err"), WithoutPrivileges());
        EXPECT_EQ(run.Status, 1) << c.Args.back();
        EXPECT_EQ(run.Err, "kvastra-cli: tag: " + c.Args.back() + ": " + c.Message + "\n");
    }
    EXPECT_EQ(ReadBytes(dir.File("locked.mp3")), bytes);

    ASSERT_EQ(::chmod(dir.File("locked.mp3").c_str(), 0644), 0);
    const TCliRun run = RunCli({"tag", "--title", "New", dir.File("locked.mp3")}, dir.File("err"), WithoutPrivileges());
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(ReadBytes(dir.File("locked.mp3")), bytes);
}

} // namespace
