#include "RemovalFixture.h"

#include "FileRemoval/ScannedEntry.h"

// A path is acted on only when it still names what the scan saw: the same kind, and for a
// file the same figure (with disk usage, any further link of an inode counted as 0).
TEST_F(RemovalTest, APathReplacedSinceTheScanIsRefused)
{
    WriteFile(root / "file", "12345");
    fs::create_directories(root / "folder");
    fs::create_symlink("file", root / "link");
    WriteFile(root / "hard", std::string(8192, 'h'));
    fs::create_hard_link(root / "hard", root / "hard2");
    struct {
        const char* path;
        TScannedEntry entry;
        bool accepted;
    } const cases[] = {
        {"file", {false, 5, false}, true},     {"file", {false, 6, false}, false},   // grown or shrunk
        {"file", {true, 0, false}, false},                                           // was a folder
        {"folder", {true, 0, false}, true},    {"folder", {false, 0, false}, false}, // was a file
        {"link", {false, 4, false}, true},                                           // the link itself, not its target
        {"hard2", {false, 0, true}, true},                                           // a further link, counted as 0
        {"missing", {false, 0, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = (root / c.path).string();
        const std::string refusal = CheckScannedEntry(path, c.entry);
        EXPECT_EQ(refusal.empty(), c.accepted) << refusal;
        if (!c.accepted) {
            EXPECT_NE(refusal.find(path), std::string::npos) << refusal;
        }
    }
}
