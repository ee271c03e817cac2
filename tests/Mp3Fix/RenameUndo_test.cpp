/*
 * Renames small files in a temporary folder, keeps the log record of each, then changes the disk
 * or the record and asks for the undo, which must refuse with the right reason. Only the file that
 * still matches its record, and whose old name is free, goes back. The second test changes the old
 * path in the record instead.
 */
#include "Mp3Fix/FileRename.h"
#include "Mp3Fix/RenameUndo.h"

#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Renames `from` to `to` in the folder and gives the log's line for it.
TLoggedRename Renamed(const TTempFolder& dir, const std::string& from, const std::string& to)
{
    WriteBytes(dir.File(from), "bytes of " + from);
    // EXPECT, since gtest's ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE(RenameInFolder(dir.File(from), to).Ok);
    return *RenameFacts(dir.File(from), dir.File(to));
}

// The mtime of `path` set to `seconds`.
void SetMtime(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(RenameUndo, OnlyTheFileAsItWasRenamedGoesBack)
{
    TTempFolder dir;
    const TLoggedRename kept = Renamed(dir, "a_b.mp3", "a b.mp3");
    const TLoggedRename grown = Renamed(dir, "c_d.mp3", "c d.mp3");
    // Longer than before, so the size differs even if the clock has not moved on since the rename.
    WriteBytes(dir.File("c d.mp3"), "bytes of c_d.mp3 and more");
    TLoggedRename touched = Renamed(dir, "e_f.mp3", "e f.mp3");
    SetMtime(dir.File("e f.mp3"), 1000000000);
    // One second off the time just set on the file; size and inode still match, so only the
    // modification time can give the refusal.
    touched.MtimeSeconds = 1000000001;
    touched.MtimeNanoseconds = 0;
    // Another file of the same size and time put in the place of the renamed one.
    TLoggedRename replaced = Renamed(dir, "g_h.mp3", "g h.mp3");
    SetMtime(dir.File("g h.mp3"), 1000000000);
    // Taken again after the time was set, so that the record and the file put in its place agree
    // in size and time and differ only in the inode.
    replaced = *RenameFacts(dir.File("g_h.mp3"), dir.File("g h.mp3"));
    WriteBytes(dir.File("other"), ReadBytes(dir.File("g h.mp3")));
    SetMtime(dir.File("other"), 1000000000);
    // Both files exist until this moment, so their inodes must differ; removing the old one first
    // could let its number be used again.
    fs::rename(dir.File("other"), dir.File("g h.mp3"));
    const TLoggedRename missing = Renamed(dir, "i_j.mp3", "i j.mp3");
    fs::remove(dir.File("i j.mp3"));
    const TLoggedRename taken = Renamed(dir, "k_l.mp3", "k l.mp3");
    WriteBytes(dir.File("k_l.mp3"), "a new file of the old name");

    const std::string changed = "changed since it was renamed (its size, modification time or inode differ from the "
                                "log); left as it is";
    const std::pair<TLoggedRename, std::string> cases[] = {
        {grown, changed},
        {touched, changed},
        {replaced, changed},
        {missing, "missing; nothing renamed back to " + dir.File("i_j.mp3")},
        {taken, "the old name " + dir.File("k_l.mp3") + " is taken; left as it is"},
    };
    for (const auto& [rename, why] : cases)
        for (const bool dryRun : {true, false}) {
            // The dry run must refuse for the same reason as the real one, or it would promise an
            // undo that then fails.
            const TUndoResult result = UndoRename(rename, dryRun);
            EXPECT_FALSE(result.Ok) << rename.NewPath;
            EXPECT_EQ(result.File, rename.NewPath);
            EXPECT_EQ(result.Why, why);
        }
    for (const char* name : {"c d.mp3", "e f.mp3", "g h.mp3", "k l.mp3", "k_l.mp3"})
        EXPECT_TRUE(fs::exists(dir.File(name))) << name;
    EXPECT_EQ(ReadBytes(dir.File("k_l.mp3")), "a new file of the old name");

    EXPECT_TRUE(UndoRename(kept, true).Ok);
    EXPECT_TRUE(fs::exists(dir.File("a b.mp3"))); // a dry run renames nothing
    EXPECT_TRUE(UndoRename(kept, false).Ok);
    EXPECT_EQ(ReadBytes(dir.File("a_b.mp3")), "bytes of a_b.mp3");
    EXPECT_FALSE(fs::exists(dir.File("a b.mp3")));
}

// A log line is outside input: it may only rename a file back within its folder.
TEST(RenameUndo, ALineThatMovesAFileToAnotherFolderIsRefused)
{
    TTempFolder dir;
    fs::create_directory(dir.Path / "sub");
    TLoggedRename rename = Renamed(dir, "a_b.mp3", "a b.mp3");
    // The second path leads back to the same folder through "..", and is refused all the same; the
    // last names the folder itself.
    for (const std::string& old : {dir.File("sub/a_b.mp3"), dir.File("sub/../a_b.mp3"), dir.File("")}) {
        rename.OldPath = old;
        const TUndoResult result = UndoRename(rename, false);
        EXPECT_FALSE(result.Ok) << old;
        EXPECT_NE(result.Why.find("not in the same folder"), std::string::npos) << result.Why;
    }
    EXPECT_TRUE(fs::exists(dir.File("a b.mp3")));
    EXPECT_TRUE(fs::is_empty(dir.Path / "sub"));
}

} // namespace
