// kvastra-cli treemap's PNG writer end to end: started without XDG_RUNTIME_DIR (a root
// shell, cron, ssh), the Qt application it makes says nothing on standard error.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(CliPngWriter, APngWithoutXdgRuntimeDirPrintsNothing)
{
    TTempFolder dir, temp;
    WriteBytes(dir.File("a.mp3"), std::string(5000, 'x'));
    WriteBytes(dir.File("b.txt"), std::string(3000, 'x'));
    // Qt's runtime folder is made in TMPDIR, here a scratch folder.
    const std::vector<std::string> withoutRuntimeDir = {"env", "-u", "XDG_RUNTIME_DIR", "TMPDIR=" + temp.Path.string()};
    const std::vector<std::string> args = {"treemap", dir.Path.string(), "--size", "64x48", "-o", temp.File("map.png")};
    const std::string runtime = temp.File(std::string("runtime-") + ::getpwuid(::geteuid())->pw_name);

    const TCliRun run = RunCli(args, temp.File("err"), withoutRuntimeDir);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(ReadBytes(temp.File("map.png")).starts_with("\x89PNG"));
    struct stat st {};
    ASSERT_EQ(::lstat(runtime.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, S_IFDIR | 0700);

    // A runtime folder open to others is not used, nor mended: Qt says so, and the picture
    // is drawn all the same.
    ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
    const TCliRun open = RunCli(args, temp.File("err"), withoutRuntimeDir);
    EXPECT_EQ(open.Status, 0);
    EXPECT_NE(open.Err.find(runtime), std::string::npos) << open.Err;
    ASSERT_EQ(::lstat(runtime.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, S_IFDIR | 0755);
}

} // namespace
