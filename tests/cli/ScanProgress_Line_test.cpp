// The progress line as a scan draws it: the bytes counted so far, and the path of the folder
// being read, without the folders finished before it. A scripted scan into a file standing in
// for the terminal; a pause before a change makes the line be drawn at it.
#include "Mp3Fixture.h"
#include "ScanProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

class TNoSink final : public TScanSink {
public:
    void Root(std::string_view, const TEntryFacts&) override {}
    void File(std::string_view, int64_t, const TEntryFacts&) override {}
    void Folder(std::string_view, const TEntryFacts&) override {}
    void FinishFolder(int64_t, int) override {}
};

// The lines drawn on the terminal so far, in order (every "\r" starts one).
std::vector<std::string> DrawnLines(std::FILE* terminal, const std::string& path)
{
    std::fflush(terminal);
    std::vector<std::string> lines;
    const std::string shown = ReadBytes(path);
    for (size_t at = 0; (at = shown.find('\r', at)) != std::string::npos;) {
        const size_t end = shown.find("\033[K", at);
        if (end != at + 1)
            lines.push_back(shown.substr(at + 1, end - at - 1));
        at = end;
    }
    return lines;
}

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

TEST(ScanProgressLine, ShowsTheBytesSoFarAndTheFolderBeingRead)
{
    TTempFolder dir;
    const std::string path = dir.File("terminal");
    std::FILE* terminal = std::fopen(path.c_str(), "w");
    ASSERT_NE(terminal, nullptr);
    {
        TNoSink inner;
        TScanProgress progress(inner, terminal);
        constexpr int64_t MB = 1024 * 1024;
        progress.Root("/m/", {});
        progress.Folder("Album", {});
        Pause();
        progress.File("a.mp3", 3 * MB, {});
        progress.Folder("Disc 1", {});
        progress.File("b.mp3", 2 * MB, {});
        progress.FinishFolder(2 * MB, 0);
        progress.FinishFolder(5 * MB, 0);
        progress.Folder("Other", {});
        Pause();
        progress.File("c.mp3", MB / 2, {});
        progress.FinishFolder(MB / 2, 0);
        Pause();
        progress.Folder("Last", {});
        // The line is drawn at the first change after each pause; a slow machine may draw
        // it at other changes too, each showing the scan as it stood.
        const std::vector<std::string> drawn = DrawnLines(terminal, path);
        const std::vector<std::string> expected = {
            "2 entries, 3.0 MB: /m/Album/",
            "6 entries, 5.5 MB: /m/Other/",
            "7 entries, 5.5 MB: /m/Last/",
        };
        auto next = drawn.begin();
        for (const std::string& line : expected) {
            next = std::find(next, drawn.end(), line);
            ASSERT_NE(next, drawn.end()) << line << " not drawn in order, drawn:\n" << ::testing::PrintToString(drawn);
        }
        for (const std::string& line : drawn)
            for (const char* finished : {"Disc 1/Other", "Album/Other", "Other/Last", "Album/Last"})
                EXPECT_EQ(line.find(finished), std::string::npos) << line;
    }
    std::fclose(terminal);
}

} // namespace
