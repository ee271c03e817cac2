#include "FileTags/FileTags.h"
#include "Mp3Fix/RenameOperation.h"
#include "MpegInfo/TMPEGAudio.h"
#include "TagFixture.h"

#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tagfixture;

namespace {

TApplyResult Rename(const std::string& path, const std::string& artist, const std::string& title,
                    const std::string& newName)
{
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(path);
    return ApplyNewName(audio, path, artist, title, newName);
}

// Every frame of the file's ID3v2 tag as TagLib renders it, by frame id (frames of one id in
// order), and the tag's version.
struct TFramesRead {
    int Version = 0;
    std::multimap<std::string, std::string> Frames;
    std::string Text(const std::string& id) const
    {
        const auto at = Frames.find(id);
        return at == Frames.end() ? "" : at->second;
    }
};

TFramesRead ReadFrames(const std::string& path)
{
    TFramesRead read;
    TagLib::FileStream stream(path.c_str(), true);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.hasID3v2Tag())
        return read;
    read.Version = static_cast<int>(file.ID3v2Tag()->header()->majorVersion());
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList()) {
        const TagLib::ByteVector id = frame->frameID();
        // Text frames by their texts (TagLib may write them in another encoding), every other
        // frame byte for byte.
        const bool text = id.startsWith("T") && id != "TXXX";
        const TagLib::ByteVector body = frame->render();
        read.Frames.emplace(std::string(id.data(), id.size()),
                            text ? frame->toString().to8Bit(true) : std::string(body.data(), body.size()));
    }
    return read;
}

// A v2.3 or v2.4 tag as taggers write one: texts, a comment, a user text, a picture, padding.
std::string RichTag(int version, const std::string& extended = "")
{
    const std::string frames = Frames(version, TFields{"Alfa", "Nordljus", "Vinter", "1999", "5", "Rock"}) +
                               RawFrame(version, "COMM", std::string(1, '\0') + "swe" + '\0' + "Fin skiva") +
                               RawFrame(version, "TXXX", std::string(1, '\0') + "MusicBrainz Id" + '\0' + "abc-123") +
                               PictureFrame(version);
    return Tag(version, frames, 700, extended);
}

std::string AudioPart()
{
    return ::Frames(40);
}

} // namespace

// Only the artist and title frames change; every other frame, the picture, the version and
// (the new texts fitting in it) the padding stay, and so does the audio.
TEST(RenameOperation, Id3v2FramesAndPicturesAreKept)
{
    for (const auto& [version, extended] :
         {std::pair{3, std::string()}, std::pair{4, std::string()}, std::pair{3, ExtendedHeaderV23()}}) {
        SCOPED_TRACE(std::to_string(version) + (extended.empty() ? "" : " with an extended header"));
        TTempFolder dir;
        const std::string tag = RichTag(version, extended);
        WriteBytes(dir.File("a.mp3"), tag + AudioPart());
        // TagLib itself reads no frame of a tag with an extended header: the frames to keep are
        // read from the same tag without one.
        WriteBytes(dir.File("plain.mp3"), RichTag(version) + AudioPart());
        const TFramesRead before = ReadFrames(dir.File("plain.mp3"));
        fs::remove(dir.File("plain.mp3"));

        const TApplyResult result =
            Rename(dir.File("a.mp3"), "Beta Gamma", "Ett mycket långt namn på en sång, över trettio tecken", "b.mp3");
        ASSERT_TRUE(result.Rename.Ok);
        EXPECT_EQ(result.TagResult, 0);

        const std::string bytes = ReadBytes(dir.File("b.mp3"));
        EXPECT_EQ(bytes.size(), tag.size() + AudioPart().size() + 128);
        EXPECT_EQ(bytes.substr(tag.size(), AudioPart().size()), AudioPart());
        const TFramesRead after = ReadFrames(dir.File("b.mp3"));
        EXPECT_EQ(after.Version, version);
        EXPECT_EQ(after.Text("TPE1"), "Beta Gamma");
        EXPECT_EQ(after.Text("TIT2"), "Ett mycket långt namn på en sång, över trettio tecken");
        auto kept = [](std::multimap<std::string, std::string> frames) {
            frames.erase("TPE1");
            frames.erase("TIT2");
            return frames;
        };
        EXPECT_EQ(kept(after.Frames), kept(before.Frames));
        EXPECT_EQ(after.Frames.count("APIC"), 1u);
        EXPECT_EQ(after.Frames.count("TXXX"), 1u);

        // The new ID3v1 tag: the texts cut to 30 characters, the rest from the ID3v2 tag.
        TMPEGAudio audio;
        audio.SetOnOpenError(nullptr);
        audio.SetFileName(dir.File("b.mp3"));
        ASSERT_TRUE(audio.IsTagged());
        EXPECT_EQ(audio.Artist(), "Beta Gamma");
        EXPECT_EQ(audio.Title(), "Ett mycket långt namn på en så");
        EXPECT_EQ(audio.Info().Album, "Vinter");
        EXPECT_EQ(audio.Info().Year, "1999");
        EXPECT_EQ(audio.Info().Genre, 17);
        EXPECT_EQ(audio.Info().Track, 5);
        EXPECT_EQ(audio.Info().Comment, "Fin skiva");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1) << "a copy left behind";
    }
}

// The copy gets the file's mode; a file that is also tagged in ID3v1 keeps that tag's other
// fields.
TEST(RenameOperation, ModeAndId3v1FieldsOfTheOldFileStay)
{
    TTempFolder dir;
    WriteBytes(dir.File("a.mp3"), RichTag(3) + AudioPart() + TagBlock("Old", "Older", 33, 9));
    ::chmod(dir.File("a.mp3").c_str(), 0640);
    ASSERT_TRUE(Rename(dir.File("a.mp3"), "New Artist", "New Title", "a.mp3").Rename.Ok);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("a.mp3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(dir.File("a.mp3"));
    EXPECT_EQ(audio.Title(), "New Title");
    EXPECT_EQ(audio.Info().Genre, 33);
    EXPECT_EQ(audio.Info().Track, 9);
    EXPECT_EQ(audio.Info().Year, "1998");
    EXPECT_EQ(ReadFrames(dir.File("a.mp3")).Text("TPE1"), "New Artist");
}

// A link to the file is followed, as a write in place follows it: the file it names gets the
// new tags, and the link is renamed.
TEST(RenameOperation, ALinkIsFollowed)
{
    TTempFolder dir;
    fs::create_directory(dir.Path / "library");
    WriteBytes(dir.File("library/real.mp3"), RichTag(4) + AudioPart());
    fs::create_symlink(dir.File("library/real.mp3"), dir.File("link.mp3"));
    ASSERT_TRUE(Rename(dir.File("link.mp3"), "Via", "Link", "renamed.mp3").Rename.Ok);
    EXPECT_TRUE(fs::is_symlink(dir.File("renamed.mp3")));
    EXPECT_EQ(ReadFrames(dir.File("library/real.mp3")).Text("TPE1"), "Via");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path / "library"), fs::directory_iterator()), 1);
}

// A tag that claims more bytes than the file holds is never rewritten (TagLib would write
// its claimed size over the audio): the file keeps every byte and gains its ID3v1 tag.
TEST(RenameOperation, TagClaimingMoreThanTheFileKeepsTheAudio)
{
    TTempFolder dir;
    const std::string old = "ID3\x03" + std::string(2, '\0') + Syncsafe(1 << 16) + TextFrame(3, "TPE1", "Ghost") +
                            std::string(200, '\0') + AudioPart();
    WriteBytes(dir.File("a.mp3"), old);
    const TApplyResult result = Rename(dir.File("a.mp3"), "Alfa", "Beta", "b.mp3");
    ASSERT_TRUE(result.Rename.Ok);
    EXPECT_EQ(result.TagResult, 0);
    const std::string bytes = ReadBytes(dir.File("b.mp3"));
    ASSERT_EQ(bytes.size(), old.size() + 128);
    EXPECT_EQ(bytes.substr(0, old.size()), old);
    EXPECT_EQ(bytes.substr(old.size(), 3), "TAG");
}

// A kill at any moment of the write leaves the old file under its name, or the new one under
// its name or the new name: never both, never neither, never a mix.
TEST(RenameOperation, KillDuringTheWriteLeavesTheOldFileOrTheNew)
{
    TTempFolder reference;
    const std::string old = RichTag(3) + ::Frames(3000); // about 1.2 MB, so the write takes a while
    WriteBytes(reference.File("a.mp3"), old);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Rename(reference.File("a.mp3"), "Kill", "Test", "b.mp3").Rename.Ok);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::string renewed = ReadBytes(reference.File("b.mp3"));
    ASSERT_NE(renewed, old);

    // Fifty points spread over the time the write took here; on a busy machine the child may
    // take longer, so later and later points follow until one run ends before its kill.
    int sawOld = 0, sawNew = 0;
    bool oneEnded = false;
    for (int point = 0; point < 50 || (!oneEnded && point < 60); ++point) {
        SCOPED_TRACE("kill point " + std::to_string(point));
        TTempFolder dir;
        WriteBytes(dir.File("a.mp3"), old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Rename(dir.File("a.mp3"), "Kill", "Test", "b.mp3");
            ::_exit(0);
        }
        const double stretch = point < 50 ? point / 45.0 : 1.2 * (1 << (point - 50));
        ::usleep(static_cast<useconds_t>(static_cast<double>(took.count()) * stretch));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        oneEnded = oneEnded || (WIFEXITED(status) && WEXITSTATUS(status) == 0);

        const bool hasOldName = fs::exists(dir.File("a.mp3"));
        const bool hasNewName = fs::exists(dir.File("b.mp3"));
        ASSERT_NE(hasOldName, hasNewName);
        const std::string bytes = ReadBytes(dir.File(hasOldName ? "a.mp3" : "b.mp3"));
        ASSERT_TRUE(bytes == old || bytes == renewed) << bytes.size() << " bytes";
        (bytes == old ? sawOld : sawNew) += 1;
        if (hasNewName) {
            EXPECT_EQ(bytes, renewed);
        }
    }
    // The points span the write: the first kills come before it ends, the last after.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
