// kvastra-cli treemap's PNG needs no display: started where QT_QPA_PLATFORM names a platform
// that needs one and none is reached, it draws the picture all the same and says nothing.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(CliPngWriterPlatform, APlatformWithoutDisplayIsNotUsed)
{
    TTempFolder dir, temp;
    WriteBytes(dir.File("a.mp3"), std::string(5000, 'x'));
    WriteBytes(dir.File("b.txt"), std::string(3000, 'x'));
    for (const std::vector<std::string>& env : {
             std::vector<std::string>{"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=:99999"},
             std::vector<std::string>{"env", "-u", "DISPLAY", "QT_QPA_PLATFORM=wayland",
                                      "WAYLAND_DISPLAY=kvastra-none"},
         }) {
        const TCliRun run = RunCli({"treemap", dir.Path.string(), "--size", "64x48", "-o", temp.File("map.png")},
                                   temp.File("err"), env);
        EXPECT_EQ(run.Status, 0) << env.back();
        EXPECT_EQ(run.Err, "") << env.back();
        EXPECT_TRUE(ReadBytes(temp.File("map.png")).starts_with("\x89PNG")) << env.back();
        std::filesystem::remove(temp.File("map.png"));
    }
}

} // namespace
