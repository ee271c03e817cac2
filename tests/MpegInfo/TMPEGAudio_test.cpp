#include "Mp3Fixture.h"

#include "MpegInfo/FrameHeader.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/OpenErrorHandler.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/XingHeader.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using MPEGAudio = TQuietReadTest;

TEST_F(MPEGAudio, Construction)
{
    EXPECT_EQ(Audio.Info().FileLength, 0);
    EXPECT_EQ(Audio.Info().Genre, 0);
    EXPECT_TRUE(Audio.Info().TagId.empty());
    EXPECT_EQ(Audio.Artist(), "Unknown Artist");
    EXPECT_EQ(Audio.Title(), "Unknown Title");
    EXPECT_TRUE(Audio.AutoRead());
    EXPECT_TRUE(static_cast<bool>(Audio.OnOpenError()));
    EXPECT_EQ(Audio.SearchLimit(), 0);
}

TEST_F(MPEGAudio, FramePairAtStart)
{
    EXPECT_EQ(Read(Frames(3)), 0);
    EXPECT_EQ(Audio.FirstFramePos(), 0);
    EXPECT_TRUE(Audio.IsValid());
    const TMPEGFileInfo& info = Audio.Info();
    EXPECT_EQ(info.FrameLength, 417);
    EXPECT_EQ(info.FileLength, 3 * 417);
    EXPECT_EQ(info.FileName, Folder.File("song.mp3"));
    EXPECT_NE(info.FileDate, 0);
    EXPECT_FALSE(Audio.IsTagged());
    EXPECT_EQ(info.Title, "song.mp3") << "an untagged file keeps its name as title";
    EXPECT_EQ(Audio.Title(), "Unknown Title");
    EXPECT_EQ(info.Artist, "[notag]");
}

TEST_F(MPEGAudio, FalseCandidatesAreSkipped)
{
    // A lone valid header at 0, the real pair at 1000.
    std::string bytes = Frame(Word128k, 1000) + Frames(2) + std::string(300, 'x');
    EXPECT_EQ(Read(bytes), 0);
    EXPECT_EQ(Audio.FirstFramePos(), 1000);

    // The search resumes one byte after a rejected candidate, so a real frame that begins
    // inside the candidate's own four bytes is still found: the mono header FF FB 90 FF at
    // 0 overlaps the real pair at 3.
    bytes = std::string("\xFF\xFB\x90", 3) + Frames(2) + std::string(200, 'x');
    EXPECT_EQ(Read(bytes), 0);
    EXPECT_EQ(Audio.FirstFramePos(), 3);
    EXPECT_EQ(Audio.Info().Mode, 1);
}

TEST_F(MPEGAudio, TextFileIsReadToItsEnd)
{
    const std::string text(5000, 'a');
    EXPECT_EQ(Read(text + TagBlock("Title", "Artist"), "notes.mp3"), -1);
    EXPECT_EQ(Audio.Info().FileLength, 5128);
    EXPECT_EQ(Audio.FirstFramePos(), 5129);
    EXPECT_EQ(Audio.Info().Version, 0);
    EXPECT_EQ(Audio.Info().FileName, Folder.File("notes.mp3"));
    EXPECT_NE(Audio.Info().FileDate, 0);
    EXPECT_FALSE(Audio.IsTagged()) << "a tag is read only after a confirmed frame pair";
    EXPECT_EQ(Audio.Info().Title, "[notag]");
}

TEST_F(MPEGAudio, TinyAndMissingFiles)
{
    int calls = 0;
    Audio.SetOnOpenError([&](const TMPEGFileInfo&) -> uint16_t { return ++calls, 5; });
    WriteBytes(Folder.File("tiny.mp3"), "\xFF\xFB\x90\x64\x00");
    Audio.SetAutoRead(false);
    Audio.SetFileName(Folder.File("tiny.mp3"));
    EXPECT_EQ(Audio.ReadData(), 0);
    EXPECT_EQ(Audio.Info().FileLength, 0);
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(ReadPath(Folder.File("name.mp3")), -1);
    EXPECT_EQ(Audio.Info().Title, "[not found: name.mp3]");
    const std::string longName = std::string(36, 'n') + ".mp3";
    EXPECT_EQ(ReadPath(Folder.File(longName)), -1);
    EXPECT_EQ(Audio.Info().Title, "[not found: " + std::string(18, 'n'));
    EXPECT_EQ(Audio.ShortFileName(), "Error converting long filename to short.");
    EXPECT_EQ(Audio.FileDateTime(), 0);
}

TEST_F(MPEGAudio, OnlyRegularFilesAreOpened)
{
    const std::string fifo = Folder.File("x.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadPath(fifo), -1); // would block forever if it were opened for reading
    EXPECT_EQ(Audio.Info().Title, "[not found: x.mp3]");
    EXPECT_EQ(Audio.WriteTag(), -1);
    EXPECT_EQ(Audio.RemoveTag(), -1);

    std::filesystem::create_directory(Folder.File("dir.mp3"));
    EXPECT_EQ(ReadPath(Folder.File("dir.mp3")), -1);
    EXPECT_EQ(Audio.Info().Title, "[not found: dir.mp3]");

    // A symbolic link to a file is a file; relative names become absolute.
    Read(Frames(2), "real.mp3");
    std::filesystem::create_symlink(Folder.File("real.mp3"), Folder.File("link.mp3"));
    EXPECT_EQ(ReadPath(Folder.File("./sub/../link.mp3")), 0);
    EXPECT_EQ(Audio.FileName(), Folder.File("link.mp3"));
    EXPECT_EQ(Audio.ShortFileName(), Folder.File("link.mp3"));
}

TEST_F(MPEGAudio, ShortReadEndsTheAttempt)
{
    // The second header would start 2 bytes before the end of the file.
    EXPECT_EQ(Read(Frame(Word128k, 417) + "\xFF\xFB"), -1);
    EXPECT_FALSE(Audio.IsValid() && Audio.FirstFramePos() != 0);
}

TEST_F(MPEGAudio, HandlerAnswerReplacesTheResultAndFourRetries)
{
    WriteBytes(Folder.File("text.mp3"), std::string(1000, 'a'));
    std::vector<std::string> seen;
    Audio.SetAutoRead(false);
    Audio.SetFileName(Folder.File("text.mp3"));
    Audio.SetOnOpenError([&](const TMPEGFileInfo& info) -> uint16_t {
        seen.push_back(info.FileName);
        return seen.size() < 3 ? 4 : 5;
    });
    EXPECT_EQ(Audio.ReadData(), 5);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), Folder.File("text.mp3"));

    // The default handler asks through the installed prompt, and answers Cancel without one.
    std::vector<std::string> messages;
    SetOpenErrorPrompt([&](const std::string& message) -> uint16_t {
        messages.push_back(message);
        return messages.size() == 1 ? 4 : 2;
    });
    Audio.SetOnOpenError(DefaultOpenErrorHandler);
    EXPECT_EQ(Audio.ReadData(), 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Error openning file: " + Folder.File("text.mp3"));
    SetOpenErrorPrompt(nullptr);
    EXPECT_EQ(Audio.ReadData(), 2);
}

std::string XingFrame(uint32_t word, std::size_t length, std::size_t offset, uint32_t flags, uint32_t frames)
{
    std::string frame = Frame(word, length);
    std::string xing = "Xing";
    for (uint32_t value : {flags, frames})
        for (int shift = 24; shift >= 0; shift -= 8)
            xing += static_cast<char>(value >> shift);
    frame.replace(offset, xing.size(), xing);
    return frame;
}

TEST_F(MPEGAudio, XingHeader)
{
    const uint32_t stereo = 0xFFFB9004; // MPEG 1 layer III, 128 kbit/s, 44100 Hz, stereo
    std::string bytes = XingFrame(stereo, 417, 36, 15, 10000) + Frames(30, stereo);
    EXPECT_EQ(Read(bytes), 0);
    EXPECT_EQ(Audio.Info().BitRate, -1);
    EXPECT_EQ(Audio.Info().Duration, 261); // 1152 / 44100 x 10000 = 261.22
    EXPECT_EQ(Audio.Info().FrameLength, bytes.size() / 10000);
    EXPECT_TRUE(Audio.IsValid());

    // MPEG 2 layer III frames hold 576 samples: 576 / 16000 x 10000 = 360.
    const uint32_t mpeg2 = 0xFFF38804; // 64 kbit/s, 16000 Hz, stereo: 288-byte frames
    bytes = XingFrame(mpeg2, 288, 21, 1, 10000) + Frames(3, mpeg2, 288);
    EXPECT_EQ(Read(bytes), 0);
    EXPECT_EQ(Audio.Info().Duration, 360);

    // No frame count: a failure, the tag is not read.
    bytes = XingFrame(stereo, 417, 36, 0, 0) + Frames(3, stereo) + TagBlock("T", "A");
    EXPECT_EQ(Read(bytes), -1);
    EXPECT_EQ(Audio.Info().BitRate, -1);
    EXPECT_EQ(Audio.Info().Duration, 0);
    EXPECT_FALSE(Audio.IsTagged());
}

TEST(XingHeader, AppliedFromBytes)
{
    struct TRow {
        uint8_t Version, Layer;
        int32_t SampleRate;
        uint32_t Flags, Frames;
        bool Applied;
        uint16_t Duration, FrameLength;
    };
    const TRow rows[] = {
        {1, 3, 44100, 15, 10000, true, 261, 100},     // 1152 / 44100 x 10000 = 261.22
        {2, 3, 16000, 1, 10000, true, 360, 100},      // MPEG 2 layer III: 576 samples a frame
        {1, 1, 48000, 1, 125, true, 1, 8000},         // layer I: 384 x 125 / 48000 = 1.0
        {1, 3, 44100, 1, 19, true, 0, 52631},         // 0.496 s rounds to 0
        {1, 3, 44100, 14, 10000, false, 0, 417},      // flag 1 clear: no frame count
        {1, 3, 44100, 1, 0, false, 0, 417},           // a count of 0
        {1, 3, 44100, 1, 0xFFFFFFFF, true, 62968, 0}, // 112,195,064 s, kept in its low 16 bits
    };
    for (const TRow& row : rows) {
        std::array<uint8_t, XingHeaderSize> header{'X', 'i', 'n', 'g'};
        for (int i = 0; i < 4; ++i) {
            header[4 + i] = static_cast<uint8_t>(row.Flags >> (24 - 8 * i));
            header[8 + i] = static_cast<uint8_t>(row.Frames >> (24 - 8 * i));
        }
        TMPEGFileInfo info;
        info.Version = row.Version;
        info.Layer = row.Layer;
        info.SampleRate = row.SampleRate;
        info.BitRate = 128;
        info.FrameLength = 417;
        info.Duration = 99;
        SCOPED_TRACE("flags " + std::to_string(row.Flags) + ", frames " + std::to_string(row.Frames));
        EXPECT_TRUE(HasXingMarker(header));
        EXPECT_EQ(ApplyXingHeader(header, 1000000, info), row.Applied);
        EXPECT_EQ(info.BitRate, -1);
        EXPECT_EQ(info.Duration, row.Duration);
        EXPECT_EQ(info.FrameLength, row.FrameLength);
    }
    const uint8_t xinG[] = {'X', 'i', 'n', 'G'};
    EXPECT_FALSE(HasXingMarker(xinG));
    EXPECT_FALSE(HasXingMarker(std::span<const uint8_t>(xinG, 3)));

    // The marker stands behind the side information, by version and channel mode.
    TMPEGFileInfo info;
    const std::tuple<uint8_t, uint8_t, int64_t> offsets[] = {
        {1, 0, 36}, {1, 3, 21}, {2, 1, 21}, {2, 3, 13}, {3, 3, 13}};
    for (const auto& [version, mode, offset] : offsets) {
        info.Version = version;
        info.Mode = mode;
        EXPECT_EQ(XingOffset(info), offset) << "version " << int{version} << ", mode " << int{mode};
    }
}

TEST_F(MPEGAudio, TagIsReadFromFilesLongerThan128Bytes)
{
    EXPECT_EQ(Read(Frames(2) + TagBlock("Title \xE5\xE4\xF6", "Artist")), 0);
    EXPECT_TRUE(Audio.IsTagged());
    EXPECT_EQ(Audio.Title(), "Title \u00E5\u00E4\u00F6");
    EXPECT_EQ(Audio.Artist(), "Artist");
    EXPECT_EQ(Audio.Info().Year, "1998");
    EXPECT_EQ(Audio.Info().Genre, 17);

    // MPEG 2.5 layer III, 8 kbit/s, 8000 Hz: a pair of 72-byte frames in 100 bytes.
    EXPECT_EQ(Read(Frames(1, 0xFFE31804, 72) + Frame(0xFFE31804, 28)), 0);
    EXPECT_TRUE(Audio.IsValid());
    EXPECT_EQ(Audio.Info().TagId, "BAD");
    EXPECT_EQ(Audio.Info().Title, "[notag]");
}

TEST_F(MPEGAudio, ArtistAndTitleSetters)
{
    Read(Frames(2));
    Audio.SetArtist("Someone");
    EXPECT_EQ(Audio.Artist(), "Unknown Artist");
    EXPECT_EQ(Audio.Info().Artist, "Someone");
    Audio.SetTitle(std::string(35, 'a') + "\u00E5\u00E5\u00E5\u00E5\u00E5");
    EXPECT_EQ(Audio.Info().Title, std::string(30, 'a'));
    Audio.SetTitle(std::string(28, 'a') + "\u00E5\u00E4\u00F6");
    EXPECT_EQ(Audio.Info().Title, std::string(28, 'a') + "\u00E5\u00E4") << "cut in characters";
    Audio.SetDefaultTitle("");
    EXPECT_EQ(Audio.Title(), Audio.Info().Title);
}

TEST_F(MPEGAudio, ID3v2TagIsSkipped)
{
    // A tag whose data holds a frame pair of its own; the real audio starts behind it.
    std::string tagData = Frames(2, 0xFFFB9004) + std::string(1000, '\0');
    const std::size_t size = tagData.size();
    std::string header = "ID3";
    header += '\x03';
    header += '\x00';
    header += '\x00';
    for (int shift = 21; shift >= 0; shift -= 7)
        header += static_cast<char>((size >> shift) & 0x7F);
    EXPECT_EQ(Read(header + tagData + Frames(3)), 0);
    EXPECT_EQ(Audio.FirstFramePos(), static_cast<int32_t>(10 + size));
    EXPECT_EQ(Audio.Info().Mode, 1);

    // With a footer the tag ends 10 bytes later.
    header[5] = 0x10;
    EXPECT_EQ(Read(header + tagData + std::string(10, '\0') + Frames(3)), 0);
    EXPECT_EQ(Audio.FirstFramePos(), static_cast<int32_t>(20 + size));

    // A tag that claims more than the file holds is no tag: the search starts at 0.
    header[5] = 0;
    EXPECT_EQ(Read(header + tagData), 0);
    EXPECT_EQ(Audio.FirstFramePos(), 10);
}

TEST_F(MPEGAudio, MessagesArePumpedEvery300Bytes)
{
    int pumps = 0;
    SetMessagePump([&] { ++pumps; });
    Read(std::string(1000, 'a'));
    EXPECT_EQ(pumps, 3); // after bytes 300, 600 and 900
}

// The search as described byte by byte, over the bytes in memory: one decode per offset,
// a pump whenever the position after a byte read by the search is a multiple of 300.
struct TReference {
    int32_t Result = -1;
    int64_t FirstFramePos = 0;
    TMPEGFileInfo Info;
    int Pumps = 0;
};

TReference ReferenceSearch(const std::string& bytes, int32_t fileDate)
{
    TReference ref;
    const auto length = static_cast<int64_t>(bytes.size());
    auto at = [&](int64_t i) { return static_cast<uint8_t>(bytes[static_cast<std::size_t>(i)]); };
    auto wordAt = [&](int64_t i) {
        return (uint32_t{at(i)} << 24) | (uint32_t{at(i + 1)} << 16) | (uint32_t{at(i + 2)} << 8) | at(i + 3);
    };
    auto reset = [&] {
        ref.Info = TMPEGFileInfo{};
        ref.Info.FileLength = static_cast<int32_t>(length);
        ref.Info.FileDate = fileDate;
    };
    reset();
    int64_t pos = 0;
    for (;;) {
        if (pos + 4 > length)
            return ref.Result = -1, ref;
        uint32_t word = wordAt(pos);
        pos += 4;
        for (;;) {
            if (DecodeHeader(word, ref.Info) || pos >= length)
                break;
            word = (word << 8) | at(pos++);
            if (pos % 300 == 0)
                ++ref.Pumps;
        }
        ref.FirstFramePos = pos - 4;
        const int64_t room = length - ref.FirstFramePos - ref.Info.FrameLength + (ref.Info.ErrorProt ? 2 : 0);
        if (!IsValid(ref.Info) || room <= 0) {
            reset();
            ref.FirstFramePos = length + 1;
            ref.Result = -1;
        } else {
            const int64_t second = ref.FirstFramePos + ref.Info.FrameLength;
            if (second + 4 > length)
                return ref.Result = -1, ref;
            if (DecodeHeader(wordAt(second), ref.Info))
                return ref.Result = 0, ref;
            reset();
            pos = ref.FirstFramePos + 1;
            ref.Result = -1;
        }
        if (pos >= length)
            return ref;
    }
}

TEST_F(MPEGAudio, BufferedSearchGivesTheByteByByteResults)
{
    int pumps = 0;
    SetMessagePump([&] { ++pumps; });
    // Filler with header words strewn in: lone candidates to reject (some next to the
    // read buffer's boundaries), sync words that do not decode, and in some rounds a real
    // pair, anywhere in files of up to 230 KB.
    const uint32_t words[] = {Word128k, 0xFFE31804, 0xFFF38804, 0xFFFB9064, 0xFFFFFFFF, 0xFFFBF064};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 40; ++round) {
        std::string bytes(static_cast<std::size_t>(200 + next() * 7), '\0');
        for (char& c : bytes)
            c = static_cast<char>("\x00\x41\x90\x64"[next() % 4]);
        const std::size_t gap = 50 + next() % 1000;
        for (std::size_t at = next() % gap; at + 4 < bytes.size(); at += 1 + next() % gap)
            bytes.replace(at, 4, Frame(words[next() % 6], 4));
        if (round % 3 == 0) {
            const std::size_t at = next() % (bytes.size() - 900);
            bytes.replace(at, 834, Frames(2));
        }
        pumps = 0;
        const int32_t result = Read(bytes);
        const TReference ref = ReferenceSearch(bytes, Audio.Info().FileDate);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) + " bytes");
        EXPECT_EQ(result, ref.Result);
        EXPECT_EQ(Audio.FirstFramePos(), ref.FirstFramePos);
        EXPECT_EQ(Audio.Info().Version, ref.Info.Version);
        EXPECT_EQ(Audio.Info().Layer, ref.Info.Layer);
        EXPECT_EQ(Audio.Info().BitRate, ref.Info.BitRate);
        EXPECT_EQ(Audio.Info().FrameLength, ref.Info.FrameLength);
        EXPECT_EQ(Audio.Info().Duration, ref.Info.Duration);
        EXPECT_EQ(pumps, ref.Pumps);
    }
}

// The search tries a header word until its position is beyond the limit: the last word
// it tries ends at the limit, so a frame at limit - 3 is found and one at limit - 2 is not.
TEST_F(MPEGAudio, SearchLimit)
{
    Audio.SetSearchLimit(500);
    const std::pair<int, int32_t> rows[] = {{400, 0}, {497, 0}, {498, -1}, {1000, -1}};
    for (const auto& [framePos, result] : rows) {
        const std::string bytes = std::string(static_cast<std::size_t>(framePos), 'a') + Frames(2);
        EXPECT_EQ(Read(bytes), result) << "frames at " << framePos;
        EXPECT_EQ(Audio.FirstFramePos(), result == 0 ? framePos : static_cast<int32_t>(bytes.size()) + 1)
            << "frames at " << framePos;
    }
}

TEST_F(MPEGAudio, FileDateTimeIsTheLocalModificationTime)
{
    Read(Frames(2));
    std::tm local{};
    local.tm_year = 2001 - 1900;
    local.tm_mon = 1;
    local.tm_mday = 3;
    local.tm_hour = 4;
    local.tm_min = 5;
    local.tm_sec = 6;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Folder.File("song.mp3").c_str(), times, 0), 0);
    Audio.ReadData();
    EXPECT_EQ(Audio.Info().FileDate, (21 << 25) | (2 << 21) | (3 << 16) | (4 << 11) | (5 << 5) | 3);
    EXPECT_DOUBLE_EQ(Audio.FileDateTime(), 36925 + (4 * 3600 + 5 * 60 + 6) / 86400.0);
    Audio.ResetData();
    EXPECT_EQ(Audio.FileDateTime(), 0);

    // A time before 1980 cannot be packed: -1, which is still a date for IsValid.
    const struct timespec old[2] = {{86400 * 365, 0}, {86400 * 365, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Folder.File("song.mp3").c_str(), old, 0), 0);
    ReadPath(Folder.File("song.mp3")); // the reset emptied the name
    EXPECT_EQ(Audio.Info().FileDate, -1);
    EXPECT_TRUE(Audio.IsValid());
    EXPECT_EQ(Audio.FileDateTime(), 0);
}

TEST_F(MPEGAudio, FilesOf2GiBOrMore)
{
    // A sparse file of 2.5 GiB: the record's length saturates, the tag sits at the real end.
    const std::string path = Folder.File("big.mp3");
    WriteBytes(path, Frames(2));
    const auto size = std::uintmax_t{5} << 29;
    std::filesystem::resize_file(path, size - 128);
    {
        std::ofstream(path, std::ios::binary | std::ios::app) << TagBlock("Big", "File");
    }
    ASSERT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(ReadPath(path), 0);
    EXPECT_EQ(Audio.Info().FileLength, 2147483647);
    EXPECT_EQ(Audio.Info().Duration, static_cast<uint16_t>(2147483647LL * 8 / 128000));
    EXPECT_TRUE(Audio.IsTagged());
    EXPECT_EQ(Audio.Title(), "Big");
    EXPECT_EQ(Audio.RemoveTag(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), size - 128);
    EXPECT_FALSE(Audio.IsTagged());
}

TEST_F(MPEGAudio, NameTables)
{
    EXPECT_EQ(Audio.GenreText(), "Blues"); // genre 0 at construction
    Read(Frames(2) + TagBlock("t", "a", 125));
    EXPECT_EQ(Audio.GenreText(), "Dance Hall");
    Read(Frames(2) + TagBlock("t", "a", 126));
    EXPECT_EQ(Audio.GenreText(), "Unknown");
    EXPECT_EQ(Audio.VersionText(), "1.0");
    EXPECT_EQ(Audio.LayerText(), "III");
    EXPECT_EQ(Audio.ModeText(), "Joint-Stereo");
    EXPECT_EQ(Audio.ErrorProtText("Yes", "No"), "Yes");
    EXPECT_EQ(Audio.CopyrightText("*", " "), " ");
    EXPECT_EQ(Audio.OriginalText("*", " "), "*");
    Audio.ResetData();
    EXPECT_EQ(Audio.GenreText(), "Unknown");
    EXPECT_EQ(Audio.LayerText(), "Unknown");
    EXPECT_EQ(Audio.ModeText(), "Stereo");
}

} // namespace
