// TMPEGAudio::ReadData on a file that holds the input, against a plain byte-by-byte model
// of the frame search written from its description, and against the invariants of the
// result: a documented result code, a valid record on success, a first frame inside the
// file whose header and successor give the record's values by the header tables.
//
// Input: an options byte, a filler byte, then the file's bytes. The options byte picks a
// search limit (bits 0..5, times 97; 0 for none), a message pump (bit 6) and an open-error
// handler (bit 7). A filler byte from 0xF0 up puts 63,488 + 256 x (its value - 0xF0) zero
// bytes in front of the file's bytes, so that frames also meet the reader's 64 KiB buffer
// boundary; lower values put none, which keeps most runs small and fast.
#include "FuzzCheck.h"

#include "MpegInfo/ByteOrder.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/FrameHeader.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/ID3v1Block.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

std::string FilePath;

uint32_t WordAt(const std::vector<uint8_t>& file, int64_t pos)
{
    return BigEndianToInt(file.data() + pos);
}

// Just behind an ID3v2 tag at the start of the file (with its footer when flag 0x10 says
// so), when its size bytes are syncsafe and it leaves at least four bytes; else 0.
int64_t ModelSearchStart(const std::vector<uint8_t>& f)
{
    if (f.size() < 10 || f[0] != 'I' || f[1] != 'D' || f[2] != '3' || f[3] == 0xFF || f[4] == 0xFF)
        return 0;
    int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (f[i] >= 0x80)
            return 0;
        size = size * 128 + f[i];
    }
    const int64_t end = 10 + size + ((f[5] & 0x10) ? 10 : 0);
    return end + 4 <= static_cast<int64_t>(f.size()) ? end : 0;
}

struct TOutcome {
    int32_t Result = 0;
    int32_t FirstFramePos = 0;
    TMPEGFileInfo Info;
};

TMPEGFileInfo ResetRecord()
{
    TMPEGFileInfo info;
    info.TagId = "BAD";
    info.Title = info.Artist = info.Album = info.Comment = "[notag]";
    info.Year = "    ";
    info.Genre = 255;
    return info;
}

// The search as described: one byte at a time, the header tried at every offset in a
// window of the last four bytes; a candidate needs a valid header, room for its frame and
// a valid header one frame length later. After a rejected candidate the search goes on
// behind its four bytes; after a failed second frame, one byte after the candidate.
__attribute__((no_sanitize("coverage"))) TOutcome ModelRead(const std::vector<uint8_t>& f,
                                                            const TMPEGFileInfo& fileValues, int32_t searchLimit)
{
    const auto length = static_cast<int64_t>(f.size());
    TOutcome out;
    TMPEGFileInfo& info = out.Info;
    info = ResetRecord();
    info.FileName = fileValues.FileName;
    if (length <= 5)
        return out;
    auto restore = [&] {
        info = ResetRecord();
        info.FileName = fileValues.FileName;
        info.FileDate = fileValues.FileDate;
        info.VolumeLabel = fileValues.VolumeLabel;
        info.FileLength = static_cast<int32_t>(length);
    };
    restore();
    auto fail = [&] {
        out.Result = -1;
        return out;
    };

    int64_t pos = ModelSearchStart(f);
    for (;;) {
        if (pos + 4 > length)
            return fail();
        uint32_t word = WordAt(f, pos);
        pos += 4;
        for (;;) {
            if (DecodeHeader(word, info))
                break;
            if (pos >= length)
                break;
            if (searchLimit != 0 && pos > searchLimit)
                break;
            word = (word << 8) | f[static_cast<size_t>(pos++)];
        }
        const int64_t first = pos - 4;
        out.FirstFramePos = static_cast<int32_t>(first);
        const int64_t room = length - first - info.FrameLength + (info.ErrorProt ? 2 : 0);
        if (!IsValid(info) || room <= 0) {
            restore();
            out.FirstFramePos = static_cast<int32_t>(length + 1);
            out.Result = -1;
        } else {
            pos = first + info.FrameLength;
            if (pos + 4 > length)
                return fail();
            const uint32_t second = WordAt(f, pos);
            pos += 4;
            if (!DecodeHeader(second, info)) {
                restore();
                pos = first + 1;
                out.Result = -1;
            } else {
                out.Result = 0;
                const int64_t xing =
                    first + (info.Version == 1 ? (info.Mode == 3 ? 21 : 36) : (info.Mode == 3 ? 13 : 21));
                if (xing + 4 > length)
                    return fail();
                pos = xing + 4;
                if (std::memcmp(f.data() + xing, "Xing", 4) == 0) {
                    info.BitRate = -1;
                    if (pos + 116 > length)
                        return fail();
                    const uint32_t flags = WordAt(f, pos);
                    const uint32_t frames = (flags & 1) ? WordAt(f, pos + 4) : 0;
                    pos += 116;
                    const long double seconds =
                        static_cast<long double>(SamplesPerFrame(info.Version, info.Layer)) / info.SampleRate * frames;
                    info.Duration = static_cast<uint16_t>(static_cast<int64_t>(std::nearbyint(seconds)));
                    if (frames == 0)
                        return fail();
                    info.FrameLength = static_cast<uint16_t>(length / frames);
                }
                if (length > 128) {
                    TTagBlock block;
                    std::memcpy(block.data(), f.data() + length - 128, 128);
                    pos = length;
                    if (HasTagMarker(block))
                        ReadTagBlock(block, info);
                    else
                        info.Title = LeftPart(ExtractFileName(info.FileName), 30);
                }
            }
        }
        if (IsValid(info) || pos >= length || (searchLimit > 0 && pos > searchLimit))
            return out;
    }
}

bool SameRecord(const TMPEGFileInfo& a, const TMPEGFileInfo& b)
{
    return a.TagId == b.TagId && a.Title == b.Title && a.Artist == b.Artist && a.Album == b.Album && a.Year == b.Year &&
           a.Comment == b.Comment && a.Genre == b.Genre && a.Track == b.Track && a.Duration == b.Duration &&
           a.FileLength == b.FileLength && a.Version == b.Version && a.Layer == b.Layer &&
           a.SampleRate == b.SampleRate && a.BitRate == b.BitRate && a.Mode == b.Mode && a.Copyright == b.Copyright &&
           a.Original == b.Original && a.ErrorProt == b.ErrorProt && a.Padding == b.Padding &&
           a.FrameLength == b.FrameLength && a.FileName == b.FileName && a.FileDate == b.FileDate &&
           a.VolumeLabel == b.VolumeLabel;
}

std::string Describe(const TOutcome& o)
{
    const TMPEGFileInfo& i = o.Info;
    char text[512];
    std::snprintf(text, sizeof text,
                  "result %d first %d | V%u L%u %d Hz %d kbit/s mode %u prot %d pad %d copy %d orig %d | frame %u "
                  "duration %u length %d date %d | tag '%s' title '%s' track %u genre %u",
                  o.Result, o.FirstFramePos, i.Version, i.Layer, i.SampleRate, i.BitRate, i.Mode, i.ErrorProt,
                  i.Padding, i.Copyright, i.Original, i.FrameLength, i.Duration, i.FileLength, i.FileDate,
                  fuzz::Escaped(i.TagId).c_str(), fuzz::Escaped(i.Title).c_str(), i.Track, i.Genre);
    return text;
}

// The record of a successful read agrees with the header of its first frame and the
// header tables, whatever the search did to get there.
void CheckSuccess(const TMPEGAudio& audio, const std::vector<uint8_t>& f)
{
    const TMPEGFileInfo& info = audio.Info();
    const auto length = static_cast<int64_t>(f.size());
    FUZZ_CHECK(audio.IsValid(), "a success without a valid record");
    const int64_t first = audio.FirstFramePos();
    FUZZ_CHECK(first >= 0 && first + 4 <= length, "first frame at %lld of %lld", (long long)first, (long long)length);

    TMPEGFileInfo header;
    header.FileLength = info.FileLength;
    header.FileDate = info.FileDate;
    FUZZ_CHECK(DecodeHeader(WordAt(f, first), header), "no valid header at the first frame %lld", (long long)first);
    FUZZ_CHECK(first + header.FrameLength + 4 <= length, "no room for the second frame");
    TMPEGFileInfo second = header;
    FUZZ_CHECK(DecodeHeader(WordAt(f, first + header.FrameLength), second), "second frame not valid");
    FUZZ_CHECK(info.Version == second.Version && info.Layer == second.Layer && info.SampleRate == second.SampleRate &&
                   info.Mode == second.Mode && info.Padding == second.Padding,
               "record differs from the second frame's header");
    FUZZ_CHECK(info.SampleRate == SampleRateTable[info.Version][(WordAt(f, first + header.FrameLength) >> 10) & 3],
               "sample rate %d", info.SampleRate);
    // A Xing header sets the bit rate -1 and its own duration and frame length.
    if (info.BitRate != -1) {
        FUZZ_CHECK(info.BitRate == second.BitRate && info.FrameLength == second.FrameLength &&
                       info.Duration ==
                           static_cast<uint16_t>(int64_t{info.FileLength} * 8 / (int64_t{info.BitRate} * 1000)),
                   "bit rate %d, frame length %u, duration %u", info.BitRate, info.FrameLength, info.Duration);
    }
    FUZZ_CHECK(audio.IsTagged() == (length > 128 && std::memcmp(f.data() + length - 128, "TAG", 3) == 0), "tag");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = fuzz::MakeTempFolder();
    FilePath = folder + "/Artist - Title.mp3";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t options = size > 0 ? data[0] : 0;
    const size_t filler = size > 1 && data[1] >= 0xF0 ? 63488 + size_t{data[1] - 0xF0u} * 256 : 0;
    const size_t skip = std::min<size_t>(size, 2);
    std::vector<uint8_t> file(filler, 0);
    file.insert(file.end(), data + skip, data + size);

    const int fd = ::open(FilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    FUZZ_CHECK(fd >= 0, "cannot write %s", FilePath.c_str());
    FUZZ_CHECK(file.empty() || ::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()), "write");
    ::close(fd);

    const int32_t searchLimit = (options & 0x3F) * 97;
    int pumps = 0;
    if (options & 0x40)
        SetMessagePump([&pumps] { ++pumps; });
    else
        SetMessagePump(nullptr);
    int handlerCalls = 0;
    TMPEGAudio audio;
    audio.SetAutoRead(false);
    audio.SetSearchLimit(searchLimit);
    if (options & 0x80)
        audio.SetOnOpenError([&handlerCalls](const TMPEGFileInfo&) -> uint16_t {
            ++handlerCalls;
            return 5;
        });
    else
        audio.SetOnOpenError(nullptr);
    audio.SetFileName(FilePath);
    const int32_t result = audio.ReadData();
    SetMessagePump(nullptr);

    const auto length = static_cast<int64_t>(file.size());
    const TMPEGFileInfo& info = audio.Info();
    FUZZ_CHECK(info.FileName == FilePath, "FileName '%s'", info.FileName.c_str());
    if (options & 0x80) {
        FUZZ_CHECK(result == 0 || result == 5, "result %d with a handler", result);
        FUZZ_CHECK(handlerCalls == (result == 5 ? 1 : 0), "%d handler calls for result %d", handlerCalls, result);
    } else {
        FUZZ_CHECK(result == 0 || result == -1, "result %d", result);
    }
    if (length <= 5) {
        FUZZ_CHECK(result == 0 && info.FileLength == 0 && !audio.IsValid(), "tiny file: %d", result);
        return 0;
    }
    FUZZ_CHECK(info.FileLength == length && info.FileDate > 0, "file values");
    FUZZ_CHECK(audio.FirstFramePos() >= 0 && audio.FirstFramePos() <= length + 1, "first frame %d",
               audio.FirstFramePos());
    if (result == 0)
        CheckSuccess(audio, file);
    else if (audio.FirstFramePos() == length + 1)
        FUZZ_CHECK(!audio.IsValid() && info.TagId == "BAD", "a rejected search kept a record");

    TMPEGFileInfo fileValues;
    fileValues.FileName = FilePath;
    fileValues.FileDate = info.FileDate;
    fileValues.VolumeLabel = info.VolumeLabel;
    TOutcome model = ModelRead(file, fileValues, searchLimit);
    if (model.Result != 0 && (options & 0x80))
        model.Result = 5;
    const TOutcome actual{result, audio.FirstFramePos(), info};
    FUZZ_CHECK(model.Result == actual.Result && model.FirstFramePos == actual.FirstFramePos &&
                   SameRecord(model.Info, actual.Info),
               "read differs from the model of the search\n  read:  %s\n  model: %s", Describe(actual).c_str(),
               Describe(model).c_str());
    return 0;
}
