/*
 * Tests the rename of a single file or folder and the step that writes a tag before renaming.
 * RenameInFolder takes a full path and a bare new name, and reports either the new path or an
 * error. ApplyNewName works through an already opened TMPEGAudio and returns the tag result and
 * the rename result separately. TagWriteFailure turns the tag result into a message, or into an
 * empty text when there is nothing to report.
 */
#include "Mp3Fix/FileRename.h"
#include "Mp3Fix/RenameOperation.h"
#include "MpegInfo/TMPEGAudio.h"

#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace {

TEST(FileRename, RenamesWithinTheFolder)
{
    TTempFolder dir;
    WriteBytes(dir.File("old.mp3"), "abc");
    const TRenameResult r = RenameInFolder(dir.File("old.mp3"), "new name.mp3");
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.NewPath, dir.File("new name.mp3"));
    EXPECT_FALSE(fs::exists(dir.File("old.mp3")));
    EXPECT_EQ(ReadBytes(dir.File("new name.mp3")), "abc");
}

// The error has to name the source file, and the bytes of both files show that neither was moved
// or overwritten.
TEST(FileRename, NeverReplacesAnExistingFile)
{
    TTempFolder dir;
    WriteBytes(dir.File("a.mp3"), "first");
    WriteBytes(dir.File("b.mp3"), "second");
    const TRenameResult r = RenameInFolder(dir.File("a.mp3"), "b.mp3");
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(dir.File("a.mp3")), std::string::npos) << r.Error;
    EXPECT_EQ(ReadBytes(dir.File("a.mp3")), "first");
    EXPECT_EQ(ReadBytes(dir.File("b.mp3")), "second");
}

TEST(FileRename, NamesThatCannotBeNamesMoveNothing)
{
    TTempFolder dir;
    fs::create_directory(dir.Path / "sub");
    WriteBytes(dir.File("a.mp3"), "x");
    // The last name holds a NUL byte. The explicit length 3 keeps it, since a string built from
    // the literal alone would end after "a".
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "sub/a.mp3", "../a.mp3", std::string("a\0b", 3)}) {
        const TRenameResult r = RenameInFolder(dir.File("a.mp3"), bad);
        EXPECT_FALSE(r.Ok) << bad;
        EXPECT_FALSE(r.Error.empty());
    }
    EXPECT_TRUE(fs::exists(dir.File("a.mp3")));
    // An empty "sub" shows that "sub/a.mp3" was not taken as a path into the subfolder.
    EXPECT_TRUE(fs::is_empty(dir.Path / "sub"));
}

TEST(FileRename, SameNameIsNoFailureAndAMissingFileIs)
{
    TTempFolder dir;
    WriteBytes(dir.File("a.mp3"), "x");
    EXPECT_TRUE(RenameInFolder(dir.File("a.mp3"), "a.mp3").Ok);
    EXPECT_TRUE(fs::exists(dir.File("a.mp3")));

    const TRenameResult gone = RenameInFolder(dir.File("gone.mp3"), "b.mp3");
    EXPECT_FALSE(gone.Ok);
    EXPECT_NE(gone.Error.find("gone.mp3"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.File("b.mp3")));
    // Equal names do not skip the check that the file exists: a missing file fails even when it
    // would keep its name.
    EXPECT_FALSE(RenameInFolder(dir.File("gone.mp3"), "gone.mp3").Ok);
}

TEST(FileRename, RenamesAFolder)
{
    TTempFolder dir;
    fs::create_directory(dir.Path / "Album");
    ASSERT_TRUE(RenameInFolder(dir.File("Album"), "Almp3").Ok);
    EXPECT_TRUE(fs::is_directory(dir.Path / "Almp3"));
}

TEST(ApplyNewName, WritesTheTagThenRenames)
{
    TTempFolder dir;
    WriteBytes(dir.File("some_artist-some_title.mp3"), Frames(3));
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(dir.File("some_artist-some_title.mp3"));
    // The artist is passed with a trailing blank, while the new file name is given separately and
    // used as it stands.
    const TApplyResult r = ApplyNewName(audio, dir.File("some_artist-some_title.mp3"), "some artist ", "some title",
                                        "some artist - some title.mp3");
    EXPECT_EQ(r.TagResult, 0);
    ASSERT_TRUE(r.Rename.Ok) << r.Rename.Error;

    // A second reader opens the file under its new name, so the texts checked come from the disk
    // and not from what the first object still holds.
    TMPEGAudio check;
    check.SetOnOpenError(nullptr);
    check.SetFileName(dir.File("some artist - some title.mp3"));
    ASSERT_TRUE(check.IsTagged());
    EXPECT_EQ(check.Artist(), "some artist"); // trailing blanks are not kept by the tag reading
    EXPECT_EQ(check.Title(), "some title");
}

TEST(ApplyNewName, ArtistCutTo30Characters)
{
    TTempFolder dir;
    WriteBytes(dir.File("a.mp3"), Frames(3));
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(dir.File("a.mp3"));
    // The file keeps its name here, so only the tag matters: of 40 characters, the 30 that fit an
    // ID3v1 artist field remain.
    ApplyNewName(audio, dir.File("a.mp3"), std::string(40, 'x'), "t", "a.mp3");
    TMPEGAudio check;
    check.SetOnOpenError(nullptr);
    check.SetFileName(dir.File("a.mp3"));
    EXPECT_EQ(check.Artist(), std::string(30, 'x'));
}

} // namespace

namespace {

// Covers the kinds of tag result: the initial value and -1 give no message, while an errno value
// gives one with the path and the system's text for that error.
TEST(ApplyNewName, OnlyAnUnwritableFileReportsItsTag)
{
    TApplyResult result;
    EXPECT_EQ(TagWriteFailure(result, "/m/a.mp3"), "");
    result.TagResult = -1; // no regular file, such as a folder node: no tag by design
    EXPECT_EQ(TagWriteFailure(result, "/m/Album"), "");
    result.TagResult = EACCES;
    const std::string message = TagWriteFailure(result, "/m/a.mp3");
    EXPECT_NE(message.find("/m/a.mp3"), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EACCES)), std::string::npos) << message;
}

} // namespace
