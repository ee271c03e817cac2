// The progress line and a folder that could not be listed: the line is erased before the
// folder is passed on, so that the message of the sink inside starts on a clean line.
#include "Mp3Fixture.h"
#include "ScanProgress.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Keeps what the terminal shows when each folder is finished.
class TTerminalAtFinish final : public TScanSink {
public:
    TTerminalAtFinish(std::FILE* terminal, std::string path)
        : FTerminal(terminal)
        , FPath(std::move(path))
    {
    }
    void Root(std::string_view, const TEntryFacts&) override {}
    void File(std::string_view, int64_t, const TEntryFacts&) override {}
    void Folder(std::string_view, const TEntryFacts&) override {}
    void FinishFolder(int64_t, int) override
    {
        std::fflush(FTerminal);
        Shown.push_back(ReadBytes(FPath));
    }
    std::vector<std::string> Shown;

private:
    std::FILE* FTerminal;
    std::string FPath;
};

TEST(ScanProgressUnlistable, TheLineIsErasedBeforeAnUnlistableFolderIsPassedOn)
{
    TTempFolder dir;
    std::FILE* terminal = std::fopen(dir.File("terminal").c_str(), "w");
    ASSERT_NE(terminal, nullptr);
    TTerminalAtFinish inner(terminal, dir.File("terminal"));
    {
        TScanProgress progress(inner, terminal);
        // The first line is drawn once its interval has passed.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        progress.Root("/music/", {});
        progress.Folder("Alfa", {});
        progress.FinishFolder(0, 0);
        progress.Folder("locked", {});
        progress.FinishFolder(0, EACCES);
        progress.FinishFolder(0, 0);
    }
    std::fclose(terminal);
    ASSERT_EQ(inner.Shown.size(), 3u);
    EXPECT_EQ(inner.Shown[0], "\r0 entries, 0.0 MB: /music/\033[K"); // drawn, and left as it is
    EXPECT_EQ(inner.Shown[1], inner.Shown[0] + "\r\033[K");          // erased first
}

} // namespace
