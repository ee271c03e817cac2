/*
 * Writes, replaces and removes the 128-byte tag at the end of real files through TMPEGAudio, then
 * checks the bytes on disk and the record in memory. Make puts a file in the temporary folder and
 * names it to Audio, which reads it at once; setters then change the record, and WriteTag or
 * RemoveTag works on the file. Failures come in three forms: -1 for a missing file, the system's
 * error code when the open is refused, and EInOutError when a write fails after the open. The
 * later tests make writes fail and compare whole files.
 */
#include "Mp3Fixture.h"

#include "MpegInfo/EInOutError.h"
#include "MpegInfo/TFile.h"
#include "MpegInfo/TMPEGAudio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TagWriting : public ::testing::Test {
protected:
    // Clears the open-error handler before setting the name, because SetFileName reads the file
    // straight away and a file without a frame pair would otherwise go to the default handler.
    std::string Make(const std::string& bytes, const std::string& name = "song.mp3")
    {
        const std::string path = Folder.File(name);
        WriteBytes(path, bytes);
        Audio.SetOnOpenError(nullptr);
        Audio.SetFileName(path);
        return path;
    }

    // Declared before Audio, so it is destroyed after it.
    TTempFolder Folder;
    TMPEGAudio Audio;
};

TEST_F(TagWriting, RemoveTagCutsOnlyAnUpperCaseMarker)
{
    std::string bytes = Frames(2);
    // The filler ends at 999744, so the two tags bring the file to exactly 1000000 bytes; each
    // successful cut takes 128 off that.
    bytes.resize(1000000 - 256, 'a');
    const std::string path = Make(bytes + TagBlock("old", "tag") + TagBlock("T", "A"));
    EXPECT_EQ(Audio.RemoveTag(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 999872u);
    EXPECT_EQ(Audio.Info().FileLength, 999872) << "read again afterwards";
    EXPECT_TRUE(Audio.IsTagged()) << "the block before was a tag as well";
    EXPECT_EQ(Audio.RemoveTag(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 999744u);
    // The last 128 bytes are now filler without a marker. The result is still 0, so 0 does not
    // mean that something was cut.
    EXPECT_EQ(Audio.RemoveTag(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 999744u);

    Make(Frames(2) + TagBlock("T", "A", 0, 0, "tag"));
    EXPECT_FALSE(Audio.IsTagged());
    EXPECT_EQ(Audio.RemoveTag(), 0);
    EXPECT_EQ(std::filesystem::file_size(Folder.File("song.mp3")), 2 * 417 + 128u);
}

TEST_F(TagWriting, LoneTagOf128BytesIsNeitherReadNorCut)
{
    const std::string path = Make(TagBlock("T", "A"));
    EXPECT_FALSE(Audio.IsTagged());
    EXPECT_EQ(Audio.RemoveTag(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 128u);
}

// A tag is replaced only where it follows something; a file that is nothing but a tag gets
// the new tag after it.
TEST_F(TagWriting, WriteTagAppendsToALoneTagOf128Bytes)
{
    const std::string old = TagBlock("T", "A");
    const std::string path = Make(old);
    // Set after Make, since the read that Make starts fills the record anew.
    Audio.SetArtist("New");
    Audio.SetTitle("Song");
    EXPECT_EQ(Audio.WriteTag(), 0);
    const std::string bytes = ReadBytes(path);
    // Ends the test on a short file, where the substr at 161 would throw.
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(0, 128), old);
    EXPECT_EQ(bytes.substr(128, 8), std::string("TAGSong\0", 8));
    // The artist starts 33 bytes into a tag, here 128 + 33 = 161. The explicit length keeps the
    // zero byte in the expected string.
    EXPECT_EQ(bytes.substr(161, 4), std::string("New\0", 4));
}

TEST_F(TagWriting, WriteTagOnUntaggedFile)
{
    const std::string path = Make(Frames(2));
    Audio.SetArtist("Sven-Bertil \u00C5kesson");
    Audio.SetTitle("K\u00E4rlek \u00E4r \u00F6ver allt");
    EXPECT_EQ(Audio.WriteTag(), 0);
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 2 * 417 + 128u);
    const std::string tag = bytes.substr(2 * 417);
    EXPECT_EQ(tag.substr(0, 3), "TAG");
    // The tag holds one byte per character, so the two-byte UTF-8 letters shrink to one. The 21
    // bytes are 19 characters and two zeros of padding.
    EXPECT_EQ(tag.substr(3, 21), std::string("K\xE4rlek \xE4r \xF6ver allt\0", 21));
    EXPECT_EQ(tag.substr(33, 20), std::string("Sven-Bertil \xC5kesson\0", 20));
    // The record's placeholder for an untagged file goes into the fields that were not set.
    EXPECT_EQ(tag.substr(63, 8), std::string("[notag]\0", 8));
    EXPECT_EQ(tag.substr(93, 4), "    ");
    EXPECT_EQ(tag.substr(97, 8), std::string("[notag]\0", 8));
    EXPECT_EQ(static_cast<uint8_t>(tag[126]), 0);
    EXPECT_EQ(static_cast<uint8_t>(tag[127]), 255);

    // WriteTag reads the file again, so these values come from the new tag, converted back to
    // UTF-8.
    EXPECT_TRUE(Audio.IsTagged());
    EXPECT_EQ(Audio.Artist(), "Sven-Bertil \u00C5kesson");
    EXPECT_EQ(Audio.Title(), "K\u00E4rlek \u00E4r \u00F6ver allt");

    // On a tagged file the tag is replaced and the length stays.
    Audio.SetArtist("Other");
    EXPECT_EQ(Audio.WriteTag(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 2 * 417 + 128u);
    EXPECT_EQ(Audio.Artist(), "Other");
    // The title was not set again; it survives because the whole record is written, not just the
    // changed field.
    EXPECT_EQ(Audio.Title(), "K\u00E4rlek \u00E4r \u00F6ver allt");
}

TEST_F(TagWriting, ThirtyCharacterCommentRoundTrip)
{
    std::string tag = TagBlock("Title", "Artist", 3);
    // The comment field covers bytes 97 to 126, and its last byte doubles as the track number.
    // Here 29 letters precede the 5, so the track counts even without a zero byte in front of it.
    tag.replace(97, 30, std::string(29, 'c') + "\x05");
    const std::string path = Make(Frames(2) + tag);
    EXPECT_EQ(Audio.Info().Track, 5);
    EXPECT_EQ(Audio.WriteTag(), 0);
    EXPECT_EQ(ReadBytes(path), Frames(2) + tag);
}

TEST_F(TagWriting, MissingFileIsLeftAlone)
{
    Make(Frames(2));
    // Without automatic reading the new name leaves the record alone, so a later change of the
    // artist could only come from WriteTag or RemoveTag.
    Audio.SetAutoRead(false);
    Audio.SetFileName(Folder.File("gone.mp3"));
    Audio.SetArtist("kept");
    EXPECT_EQ(Audio.WriteTag(), -1);
    EXPECT_EQ(Audio.RemoveTag(), -1);
    EXPECT_EQ(Audio.Info().Artist, "kept") << "no ReadData ran";
    EXPECT_FALSE(std::filesystem::exists(Folder.File("gone.mp3")));
}

TEST_F(TagWriting, PathLongerThan255CharactersNamesItsOwnFile)
{
    // A 255-character cut of this path would name the file "decoy.mp3" beside the folder.
    const std::string folder = Folder.File(std::string(200, 'd'));
    std::filesystem::create_directory(folder);
    // Folder, slash and filler add up to exactly 255 characters. The folder's path may not exceed
    // 254, or the unsigned subtraction would wrap.
    const std::string decoyName = folder + "/" + std::string(254 - folder.size(), 'x');
    const std::string longName = decoyName + std::string(60, 'y') + ".mp3";
    WriteBytes(decoyName.substr(0, 255), Frames(2));
    WriteBytes(longName, Frames(2));
    Audio.SetOnOpenError(nullptr);
    Audio.SetFileName(longName);
    EXPECT_EQ(Audio.FileName(), longName);
    Audio.SetArtist("Right File");
    EXPECT_EQ(Audio.WriteTag(), 0);
    EXPECT_TRUE(Audio.IsTagged());
    // The decoy shares the first 255 characters of the long name; unchanged bytes show that the
    // tag went elsewhere.
    EXPECT_EQ(ReadBytes(decoyName.substr(0, 255)), Frames(2));
}

TEST_F(TagWriting, ReadOnlyFileGivesTheOpenError)
{
    const std::string path = Make(Frames(2));
    ::chmod(path.c_str(), 0444);
    // A process with CAP_DAC_OVERRIDE (root, as a rule) may write it all the same; the test
    // command runs this test again with the capabilities dropped.
    if (const int fd = ::open(path.c_str(), O_RDWR); fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "this process may write a read-only file";
    }
    EXPECT_EQ(Audio.WriteTag(), EACCES);
    EXPECT_EQ(std::filesystem::file_size(path), 2 * 417u);
    EXPECT_TRUE(Audio.IsValid()) << "ReadData still ran";
}

TEST_F(TagWriting, WriteFailureAfterOpenIsAnInOutErrorNamingTheFile)
{
    const std::string path = Make(Frames(2));
    // The iterator's own descriptor is counted both times, so it cancels out.
    auto openFiles = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const auto filesBefore = openFiles();
    // A file-size limit at the current length makes the append fail with EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without privileges. SIGXFSZ is ignored meanwhile, as its default action ends the process.
    rlimit limit = old;
    limit.rlim_cur = 2 * 417;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
        Audio.WriteTag();
        ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("write"), std::string::npos) << error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(std::filesystem::file_size(path), 2 * 417u);
    EXPECT_EQ(openFiles(), filesBefore) << "the file was closed";
}

std::string LastBlock(const std::string& bytes)
{
    // Up to 128 bytes the whole string is returned, as the subtraction would wrap below that.
    return bytes.substr(bytes.size() > 128 ? bytes.size() - 128 : 0);
}

// Compares whole files without printing them.
void ExpectBytes(const std::string& path, const std::string& expected)
{
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected) << "last 128 bytes: " << testing::PrintToString(LastBlock(bytes));
}

// Whatever stops the write of the new tag, the file keeps its old end: its old tag, or no
// tag when it had none; never part of the new tag. The write fails after k bytes, or runs
// into a file size limit, which must come back as an error and not kill the process.
TEST_F(TagWriting, FailedWriteKeepsTheOldEndOfTheFile)
{
    const std::string untagged = Frames(2);
    const std::string tagged = Frames(2) + TagBlock("Old Title", "Old Artist");
    for (const std::string* original : {&untagged, &tagged}) {
        for (const std::size_t k : {0, 1, 16, 127}) {
            SCOPED_TRACE((original == &tagged ? "tagged, " : "untagged, ") + std::to_string(k) + " bytes");
            const std::string path = Make(*original);
            Audio.SetArtist("New Artist");
            {
                // The inner block destroys this object before the file is read back and the next
                // Make writes.
                const TFailNextWrite failure(k);
                EXPECT_THROW(Audio.WriteTag(), EInOutError);
            }
            ExpectBytes(path, *original);
        }
    }

    // A size limit 16 bytes into the new tag, and one 60 bytes before the end of the old.
    const std::pair<const std::string*, std::size_t> limits[] = {{&untagged, untagged.size() + 16},
                                                                 {&tagged, tagged.size() - 60}};
    // The limits are 834 + 16 = 850 and 962 - 60 = 902. The second lies 68 bytes into the old tag,
    // so a replacement in place would fail halfway.
    for (const auto& [original, limit] : limits) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const std::string path = Make(*original);
        Audio.SetArtist("New Artist");
        // The child keeps the limit, and a possible death by SIGXFSZ, away from the test process.
        // Unlike the test above, it does not ignore the signal itself.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // The child leaves through _exit, so the fixture's destructors do not run a second time.
        if (child == 0) {
            rlimit size{};
            ::getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &size);
            int code = 1;
            try {
                Audio.WriteTag();
            } catch (const EInOutError& error) {
                code = std::string(error.what()).find(path) != std::string::npos ? 0 : 2;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit status has a meaning only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: the error does not name the file";
        ExpectBytes(path, *original);
    }
}

} // namespace
