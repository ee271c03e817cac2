/*
 * Checks how tags are read from MP3 bytes that the tests build themselves. ReadWritten puts a row
 * of TagCases() in a temporary folder and reads it back through a TMPEGAudio, and where mutagen is
 * installed the same rows go to it too, which holds the expected values against a second reader.
 * The other tests pick rows by position or put together headers of their own.
 */
#include "FileTags/FileTags.h"
#include "TagFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

using namespace tagfixture;

namespace {

const char* SourceName(TTagSource source)
{
    switch (source) {
    case TTagSource::Id3v1:
        return "v1";
    case TTagSource::Id3v2:
        return "v2";
    case TTagSource::Ape:
        return "ape";
    case TTagSource::None:
        break;
    }
    return "";
}

// Each call writes over the same song.mp3, which must be on disk before SetFileName; ReadFileTags
// comes last, as it works from that audio object.
TFileTags ReadWritten(const TTempFolder& folder, const std::string& bytes, TMPEGAudio& audio)
{
    WriteBytes(folder.File("song.mp3"), bytes);
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(folder.File("song.mp3"));
    return ReadFileTags(audio);
}

// A Python that has mutagen (Debian's python3-mutagen is in /usr/bin's), or "".
std::string MutagenPython()
{
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(python) + " -c 'import mutagen' >/dev/null 2>&1").c_str()) == 0)
            return python;
    return "";
}

std::string RunCaptured(const std::string& command)
{
    // pclose runs as the deleter on return, but not when popen gave null: the result is then
    // empty. The exit status is dropped.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

} // namespace

TEST(FileTags, ValuesToUseOfEachKindOfTaggedFile)
{
    TTempFolder folder;
    for (const TTagCase& c : TagCases()) {
        SCOPED_TRACE(c.Name);
        TMPEGAudio audio;
        const TFileTags tags = ReadWritten(folder, c.Bytes, audio);
        EXPECT_STREQ(SourceName(tags.Source), c.Source);
        // The row with both tags expects the ID3v1 values and an empty album although its ID3v2
        // tag has one: gaps are not filled from the other tag.
        EXPECT_EQ(tags.Best().Artist, c.Artist);
        EXPECT_EQ(tags.Best().Title, c.Title);
        EXPECT_EQ(tags.Best().Album, c.Album);
    }
}

// The table's values are mutagen's; where it is installed, it reads the same files again.
TEST(FileTags, TableAgreesWithMutagen)
{
    const std::string python = MutagenPython();
    if (python.empty())
        GTEST_SKIP() << "python3-mutagen is not installed";
    TTempFolder folder;
    std::string command = python + " " KVASTRA_MUTAGEN_READER;
    std::string expected;
    int n = 0;
    for (const TTagCase& c : TagCases()) {
        const std::string path = folder.File("case" + std::to_string(n++) + ".mp3");
        WriteBytes(path, c.Bytes);
        command += " '" + path + "'";
        expected += std::string(c.Source) + '\t' + c.Artist + '\t' + c.Title + '\t' + c.Album + '\n';
    }
    EXPECT_EQ(RunCaptured(command), expected);
}

TEST(FileTags, Id3v2VersionAndOtherFields)
{
    TTempFolder folder;
    // Rows are taken by position: 1 is v2.3, 2 is v2.4 and 7 has the extended header. A row
    // inserted before them shifts these checks.
    const std::vector<TTagCase> cases = TagCases();
    TMPEGAudio audio;
    TFileTags tags = ReadWritten(folder, cases[1].Bytes, audio);
    EXPECT_EQ(tags.Id3v2Version, 3);
    EXPECT_EQ(tags.Id3v2.Year, "2003");
    EXPECT_EQ(tags.Id3v2.Track, 4);
    EXPECT_EQ(tags.Id3v2.Genre, "Rock");
    EXPECT_FALSE(tags.HasId3v1);

    tags = ReadWritten(folder, cases[2].Bytes, audio);
    EXPECT_EQ(tags.Id3v2Version, 4);
    EXPECT_EQ(tags.Id3v2.Track, 2); // "2/7"

    tags = ReadWritten(folder, cases[7].Bytes, audio);
    EXPECT_TRUE(tags.Id3v2ExtendedHeader);
    // The size covers the whole tag: 10 bytes of header, 10 of extended header, the frames and 64
    // of padding. The fields repeat the table's row and must change with it.
    EXPECT_EQ(
        tags.Id3v2Size,
        static_cast<int64_t>(Tag(3, Frames(3, TFields{"Åsa Jönsson", "Sång för €", "Vägen hem", "2003", "4", "Rock"}),
                                 64, ExtendedHeaderV23())
                                 .size()));
}

// Unsynchronisation covers the extended header too: the tag is read once both are undone.
TEST(FileTags, UnsynchronisedV23TagWithExtendedHeader)
{
    std::string frames = TextFrame(3, "TPE1", "Alfa") + TextFrame(3, "TIT2", "ÿ\xC3\xBF");
    std::string body = ExtendedHeaderV23() + frames + std::string(16, '\0');
    std::string unsynced;
    // A zero goes in after each 0xFF: the byte order mark FF FE becomes FF 00 FE, and ÿ, FF 00 in
    // UTF-16, becomes FF 00 00.
    for (std::size_t i = 0; i < body.size(); ++i) {
        unsynced += body[i];
        if (static_cast<uint8_t>(body[i]) == 0xFF)
            unsynced += '\0';
    }
    // Flags 0xC0 are 0x80 (unsynchronisation) plus 0x40 (extended header). The length 6 keeps the
    // literal's zero byte, and the size counts the inserted zeros.
    const std::string tag =
        std::string("ID3\x03\x00\xC0", 6) + Syncsafe(static_cast<uint32_t>(unsynced.size())) + unsynced;
    const TFileTags tags = ReadTagBytes(tag + ::Frames(4));
    EXPECT_EQ(tags.Id3v2.Artist, "Alfa");
    EXPECT_EQ(tags.Id3v2.Title, "ÿÿ");
}

// A header that cannot be a tag's is a damaged tag, never read and never to be rewritten;
// bytes TagLib cannot parse are no tag, whatever they claim.
TEST(FileTags, DamagedHeadersAndGarbage)
{
    // Had a damaged tag been read, "Ghost" would show up as the artist. The unknown version
    // declares 40 bytes with 63 behind its header, so its size fits and the version alone is at
    // fault.
    const std::string frames = TextFrame(3, "TPE1", "Ghost");
    const struct {
        const char* Name;
        std::string Bytes;
        bool Damaged;
    } cases[] = {
        {"size beyond the file", "ID3\x03" + std::string(2, '\0') + Syncsafe(5000) + frames, true},
        {"size byte not syncsafe", std::string("ID3\x03\x00\x00\x00\x00\x80\x10", 10) + frames, true},
        {"unknown version", "ID3\x05" + std::string(2, '\0') + Syncsafe(40) + frames + std::string(40, '\0'), true},
        {"frames of garbage", "ID3\x03" + std::string(2, '\0') + Syncsafe(40) + std::string(40, '\xEE'), false},
        {"three bytes", "ID3", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFileTags tags = ReadTagBytes(c.Bytes);
        EXPECT_EQ(tags.Id3v2Damaged, c.Damaged);
        EXPECT_EQ(tags.Source, TTagSource::None);
        EXPECT_TRUE(tags.Id3v2.Artist.empty());
    }
}

// Case does not matter. 0 is a real genre, so a name without a code, the empty one included, gives
// 255.
TEST(FileTags, GenreCodes)
{
    EXPECT_EQ(GenreCode("Rock"), 17);
    EXPECT_EQ(GenreCode("rock"), 17);
    EXPECT_EQ(GenreCode("Blues"), 0);
    EXPECT_EQ(GenreCode("Indie Folk"), 255);
    EXPECT_EQ(GenreCode(""), 255);
}
