#include "MpegInfo/TMPEGAudio.h"

#include "MpegInfo/ByteOrder.h"
#include "MpegInfo/EInOutError.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/FrameHeader.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/ID3v1Block.h"
#include "MpegInfo/NameTables.h"
#include "MpegInfo/TBufferedReader.h"
#include "MpegInfo/TFile.h"
#include "MpegInfo/TMacroDefinitions.h"
#include "MpegInfo/XingHeader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The ID3v1 block at the end of a file, as a signed file offset.
constexpr int64_t TagBytes = ID3v1::BlockSize;
constexpr int64_t NoLimit = std::numeric_limits<int64_t>::max();

int32_t Saturate32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Where the frame search starts: just behind an ID3v2 tag at the start of the file, so
// that its pictures and texts cannot pass for frames; else 0. The tag is recognised by
// "ID3", a version and revision below 0xFF, a 28-bit syncsafe size (each byte below 0x80)
// and an end (plus a 10-byte footer when flag 0x10 announces one) that leaves at least
// four bytes of the file.
int64_t SearchStart(const TFile& file, int64_t length)
{
    if (length < 10)
        return 0;
    uint8_t header[10];
    if (!file.ReadExactlyAt(0, header, sizeof header))
        return 0;
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF || header[4] == 0xFF)
        return 0;
    for (int i = 6; i < 10; ++i)
        if (header[i] >= 0x80)
            return 0;
    int64_t end =
        10 + ((int64_t{header[6]} << 21) | (int64_t{header[7]} << 14) | (int64_t{header[8]} << 7) | int64_t{header[9]});
    if (header[5] & 0x10)
        end += 10;
    return end + 4 <= length ? end : 0;
}

enum class TConfirmation { Confirmed, Rejected, ReadFailed };

// A candidate is confirmed by a valid frame header right behind it, one frame length
// on; the record then holds that second header. A rejected candidate's search resumes
// one byte after it.
TConfirmation ConfirmBySecondFrame(TBufferedReader& reader, int64_t firstFramePos, TMPEGFileInfo& info)
{
    uint8_t next[4];
    reader.Seek(firstFramePos + info.FrameLength);
    if (!reader.ReadExactly(next, 4))
        return TConfirmation::ReadFailed;
    return DecodeHeader(BigEndianToInt(next), info) ? TConfirmation::Confirmed : TConfirmation::Rejected;
}

// The Xing header of a variable-bit-rate file, when the confirmed frame holds one. False
// when its bytes cannot be read or it gives no frame count.
bool ReadXingHeader(TBufferedReader& reader, int64_t firstFramePos, int64_t length, TMPEGFileInfo& info)
{
    std::array<uint8_t, XingHeaderSize> header;
    reader.Seek(firstFramePos + XingOffset(info));
    if (!reader.ReadExactly(header.data(), 4))
        return false;
    if (!HasXingMarker(header))
        return true;
    info.BitRate = -1;
    if (!reader.ReadExactly(header.data() + 4, header.size() - 4))
        return false;
    return ApplyXingHeader(header, length, info);
}

// The ID3v1 tag at the end of a file longer than 128 bytes; an untagged file's title is
// its file name. False when the block cannot be read.
bool ReadTag(TBufferedReader& reader, int64_t length, TMPEGFileInfo& info)
{
    if (length <= static_cast<int64_t>(ID3v1::BlockSize))
        return true;
    TTagBlock block;
    reader.Seek(length - TagBytes);
    if (!reader.ReadExactly(block.data(), block.size()))
        return false;
    if (HasTagMarker(block))
        ReadTagBlock(block, info);
    else
        info.Title = LeftPart(ExtractFileName(info.FileName), InfoCapacity::Title);
    return true;
}

std::string IOErrorText(const std::string& operation, const std::string& fileName, int error)
{
    return "Could not " + operation + " '" + fileName + "': " + std::strerror(error);
}

} // namespace

TMPEGAudio::TMPEGAudio() = default;
TMPEGAudio::~TMPEGAudio() = default;
TMPEGAudio::TMPEGAudio(TMPEGAudio&&) noexcept = default;
TMPEGAudio& TMPEGAudio::operator=(TMPEGAudio&&) noexcept = default;

void TMPEGAudio::SetFileName(const std::string& name)
{
    const std::string fileName = LeftPart(name, InfoCapacity::FileName);
    if (fileName != FInfo.FileName)
        FHeld.reset();
    FInfo.FileName = fileName;
    if (FAutoRead)
        ReadData();
}

void TMPEGAudio::ResetData()
{
    ResetRecord();
    FModified.reset();
    RefreshText();
}

void TMPEGAudio::ResetRecord()
{
    FInfo = TMPEGFileInfo{};
    FInfo.TagId = "BAD";
    FInfo.Title = FInfo.Artist = FInfo.Album = FInfo.Comment = "[notag]";
    FInfo.Year = "    ";
    FInfo.Genre = 255;
}

int32_t TMPEGAudio::ReadData()
{
    const std::string requested = FInfo.FileName;
    ResetData();
    FInfo.FileName = LeftPart(ExpandFileName(requested), InfoCapacity::FileName);
    for (;;) {
        bool reachedContinueTest = false;
        int32_t result = ReadAttempt(requested, reachedContinueTest);
        if (reachedContinueTest)
            RefreshText();
        else
            RenderPendingResetText();
        if (FOnOpenError && result != 0) {
            result = FOnOpenError(FInfo);
            if (result == 4)
                continue;
        }
        return result;
    }
}

// One attempt of ReadData, from the existence test to the closing of the file: find a
// frame candidate, confirm it by a second frame, read a Xing header and the tag; a
// rejected candidate resets the record and the search goes on.
int32_t TMPEGAudio::ReadAttempt(const std::string& requestedName, bool& reachedContinueTest)
{
    FModified.reset();
    if (!FHeld && !FileExists(FInfo.FileName)) {
        FInfo.Title = LeftPart("[not found: " + ExtractFileName(requestedName) + "]", InfoCapacity::Title);
        return -1;
    }
    FFirstFramePos = 0;
    TFile opened;
    if (!FHeld)
        if (const int error = opened.Open(FInfo.FileName, TFile::TMode::Read); error != 0)
            return error;
    TFile& file = FHeld ? *FHeld : opened;
    // The held file stays open; the one opened here is closed at the end.
    const auto close = [&] { return FHeld ? true : opened.Close(); };

    const int64_t length = file.Length();
    if (length < 0)
        return -1;
    if (length <= 5)
        return close() ? 0 : -1;

    // The file values, kept to be restored after a reset.
    int64_t modified = 0;
    const bool hasModified = file.ModificationTime(modified);
    const int32_t fileDate = hasModified ? PackDosDateTime(modified) : -1;
    if (hasModified)
        FModified = modified;
    const std::string fileName = FInfo.FileName;
    const std::string volumeLabel = LeftPart(ReadVolumeLabel(fileName), InfoCapacity::VolumeLabel);
    const int32_t fileLength = Saturate32(length);
    auto setFileValues = [&] {
        FInfo.FileName = fileName;
        FInfo.FileDate = fileDate;
        FInfo.VolumeLabel = volumeLabel;
        FInfo.FileLength = fileLength;
    };
    auto resetKeepingFileValues = [&] {
        ResetRecord();
        NoteResetText();
        setFileValues();
    };
    setFileValues();

    TBufferedReader reader(file);
    reader.Seek(SearchStart(file, length));
    const int64_t limit = std::min<int64_t>(length, FSearchLimit != 0 ? int64_t{FSearchLimit} + 1 : NoLimit);
    int32_t result = 0;
    bool failed = false; // a read that could not deliver its bytes

    for (;;) {
        if (!FindFrameCandidate(reader, limit)) {
            failed = true;
            break;
        }
        const int64_t firstFramePos = reader.Position() - 4;
        FFirstFramePos = Saturate32(firstFramePos);
        const int64_t room = length - firstFramePos - FInfo.FrameLength + (FInfo.ErrorProt ? 2 : 0);
        if (!::IsValid(FInfo) || room <= 0) {
            resetKeepingFileValues();
            FFirstFramePos = Saturate32(length + 1);
            result = -1;
        } else {
            const TConfirmation confirmation = ConfirmBySecondFrame(reader, firstFramePos, FInfo);
            if (confirmation == TConfirmation::ReadFailed) {
                failed = true;
                break;
            }
            if (confirmation == TConfirmation::Rejected) {
                resetKeepingFileValues();
                reader.Seek(firstFramePos + 1);
                result = -1;
            } else {
                result = 0;
                if (!ReadXingHeader(reader, firstFramePos, length, FInfo) || !ReadTag(reader, length, FInfo)) {
                    failed = true;
                    break;
                }
            }
        }

        reachedContinueTest = true;
        const int64_t position = reader.Position();
        if (::IsValid(FInfo) || position >= length || (FSearchLimit > 0 && position > FSearchLimit))
            break;
    }
    if (!close() || failed)
        result = -1;
    return result;
}

// The search reads through a buffer but yields exactly what a byte-by-byte search would:
// the header is tried at every offset, in a window of the last four bytes read. It stops
// behind the first word that decodes as a valid header, or at `limit` with the record as
// the last word left it; the window's messages are pumped every 300 bytes on the way.
bool TMPEGAudio::FindFrameCandidate(TBufferedReader& reader, int64_t limit)
{
    // The first four bytes from the current position form the header word.
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        if (!reader.Ensure())
            return false;
        word = (word << 8) | *reader.Data();
        reader.Advance(1);
    }
    bool found = DecodeHeader(word, FInfo);
    int64_t pos = reader.Position();
    int64_t nextPump = HasMessagePump() ? (pos / 300 + 1) * 300 : NoLimit;
    while (!found && pos < limit) {
        if (!reader.Ensure())
            return false;
        const uint8_t* bytes = reader.Data();
        const int64_t end = std::min({limit, pos + static_cast<int64_t>(reader.Available()), nextPump});
        const auto count = static_cast<std::size_t>(end - pos);
        std::size_t i = 0;
        while (i < count) {
            word = (word << 8) | bytes[i++];
            // Only a word with the sync bits can decode as valid; skipping the others
            // saves the call, and the record is brought up to date below.
            if ((word & 0xFFE00000u) == 0xFFE00000u && DecodeHeader(word, FInfo)) {
                found = true;
                break;
            }
        }
        reader.Advance(i);
        pos += static_cast<int64_t>(i);
        if (pos == nextPump) {
            RenderPendingResetText();
            PumpMessages();
            nextPump += 300;
        }
    }
    if (!found)
        DecodeHeader(word, FInfo); // the record as the last word left it
    return true;
}

bool TMPEGAudio::IsValid() const
{
    return ::IsValid(FInfo);
}

std::string TMPEGAudio::Artist() const
{
    if (IsTagged() || FDefaultArtist.empty())
        return FInfo.Artist;
    return FDefaultArtist;
}

std::string TMPEGAudio::Title() const
{
    if (IsTagged() || FDefaultTitle.empty())
        return FInfo.Title;
    return FDefaultTitle;
}

void TMPEGAudio::SetArtist(const std::string& artist)
{
    FInfo.Artist = LeftPart(artist, InfoCapacity::Artist);
    RefreshText();
}

void TMPEGAudio::SetTitle(const std::string& title)
{
    FInfo.Title = LeftPart(title, InfoCapacity::Title);
    RefreshText();
}

void TMPEGAudio::SetTagFields(const std::string& title, const std::string& artist, const std::string& album,
                              const std::string& year, const std::string& comment, uint8_t genre, uint8_t track)
{
    FInfo.TagId = "TAG";
    FInfo.Title = title;
    FInfo.Artist = artist;
    FInfo.Album = album;
    FInfo.Year = year;
    FInfo.Comment = comment;
    FInfo.Genre = genre;
    FInfo.Track = track;
    RefreshText();
}

void TMPEGAudio::SetDefaultArtist(const std::string& text)
{
    FDefaultArtist = LeftPart(text, InfoCapacity::Artist);
}

void TMPEGAudio::SetDefaultTitle(const std::string& text)
{
    FDefaultTitle = LeftPart(text, InfoCapacity::Title);
}

std::string TMPEGAudio::ShortFileName() const
{
    if (FileExists(FInfo.FileName))
        return FInfo.FileName;
    return "Error converting long filename to short.";
}

TDateTime TMPEGAudio::FileDateTime() const
{
    return UnpackDosDateTime(FInfo.FileDate);
}

// The new tag goes over the old one with one write, or after the audio when there is
// none, and nothing is cut before it is in place. A write that falls short puts the old
// bytes back, or cuts the file back to its old length, so the file ends in either its old
// tag or the complete new one.
int32_t TMPEGAudio::WriteTag()
{
    if (!FHeld && !FileExists(FInfo.FileName))
        return -1;
    const TTagBlock block = BuildTagBlock(FInfo);
    return ChangeFileEnd([&](TFile& file, int64_t length, const TFailure& fail) {
        TTagBlock old;
        int64_t at = length;
        if (length > static_cast<int64_t>(ID3v1::BlockSize)) {
            if (!file.ReadExactlyAt(length - TagBytes, old.data(), old.size()))
                fail("read the ID3v1 tag of");
            if (HasTagMarker(old))
                at = length - TagBytes;
        }
        std::size_t written = 0;
        if (file.WriteAt(at, block.data(), block.size(), &written))
            return;
        const int error = errno;
        if (at < length)
            file.WriteAt(at, old.data(), written);
        else
            file.Truncate(length);
        errno = error;
        fail("write the ID3v1 tag to");
    });
}

int32_t TMPEGAudio::RemoveTag()
{
    if (!FHeld && !FileExists(FInfo.FileName))
        return -1;
    return ChangeFileEnd([&](TFile& file, int64_t length, const TFailure& fail) {
        if (length <= static_cast<int64_t>(ID3v1::BlockSize))
            return;
        TTagBlock block;
        if (!file.ReadExactlyAt(length - TagBytes, block.data(), block.size()))
            fail("read the ID3v1 tag of");
        if (HasTagMarker(block) && !file.Truncate(length - TagBytes))
            fail("cut the ID3v1 tag off");
    });
}

// Opens the file for reading and writing (or takes the held one) and hands it, with its
// length, to `change`; then closes it (a held file stays open) and reads the file again,
// whether or not the open succeeded. Returns the open's error code. A failure after the
// open leaves as EInOutError naming the operation and the file, after the file is closed.
int32_t TMPEGAudio::ChangeFileEnd(const std::function<void(TFile&, int64_t, const TFailure&)>& change)
{
    const std::string fileName = FInfo.FileName;
    TFile opened;
    const int32_t result = FHeld ? 0 : opened.Open(fileName, TFile::TMode::ReadWrite);
    TFile& file = FHeld ? *FHeld : opened;
    if (result == 0) {
        const TFailure fail = [&](const std::string& operation) {
            const int error = errno;
            if (!FHeld)
                opened.Close();
            throw EInOutError(IOErrorText(operation, fileName, error));
        };
        const int64_t length = file.Length();
        if (length < 0)
            fail("find the length of");
        change(file, length, fail);
        if (!FHeld && !opened.Close())
            throw EInOutError(IOErrorText("close", fileName, errno));
    }
    ReadData();
    return result;
}

int32_t TMPEGAudio::HoldFile(const std::string& name)
{
    FHeld.reset();
    FInfo.FileName = LeftPart(name, InfoCapacity::FileName);
    auto file = std::make_unique<TFile>();
    const std::string expanded = ExpandFileName(FInfo.FileName);
    if (!FileExists(expanded))
        return -1;
    if (const int error = file->Open(expanded, TFile::TMode::ReadWrite); error != 0)
        return error;
    FHeld = std::move(file);
    return 0;
}

bool TMPEGAudio::CloseHeldFile()
{
    if (!FHeld)
        return true;
    const bool closed = FHeld->Close();
    FHeld.reset();
    return closed;
}

std::string TMPEGAudio::GenreText() const
{
    return FInfo.Genre < GenreNames.size() ? GenreNames[FInfo.Genre] : "Unknown";
}

std::string TMPEGAudio::VersionText() const
{
    return FInfo.Version < VersionNames.size() ? VersionNames[FInfo.Version] : "Unknown";
}

std::string TMPEGAudio::LayerText() const
{
    return FInfo.Layer < LayerNames.size() ? LayerNames[FInfo.Layer] : "Unknown";
}

std::string TMPEGAudio::ModeText() const
{
    return FInfo.Mode < ModeNames.size() ? ModeNames[FInfo.Mode] : "Unknown";
}

std::string TMPEGAudio::ErrorProtText(const std::string& textIfSet, const std::string& textIfClear) const
{
    return IfThenText(FInfo.ErrorProt, textIfSet, textIfClear);
}

std::string TMPEGAudio::CopyrightText(const std::string& textIfSet, const std::string& textIfClear) const
{
    return IfThenText(FInfo.Copyright, textIfSet, textIfClear);
}

std::string TMPEGAudio::OriginalText(const std::string& textIfSet, const std::string& textIfClear) const
{
    return IfThenText(FInfo.Original, textIfSet, textIfClear);
}

// The new template shows in Text at the next refresh (a read, a reset or a setter).
void TMPEGAudio::SetTextTemplate(const std::string& textTemplate)
{
    FTextTemplate = textTemplate;
}

std::string TMPEGAudio::RenderText(const std::string& textTemplate) const
{
    if (textTemplate.empty())
        return {};
    return MacroDefinitions().ExpandTemplate(textTemplate, this, 0);
}

void TMPEGAudio::RefreshText()
{
    FResetTextPending = false;
    FText = RenderText(FTextTemplate);
}

void TMPEGAudio::NoteResetText()
{
    FResetTextPending = true;
    FResetFirstFramePos = FFirstFramePos;
}

// Renders the text that the noted reset would have rendered: the reset record with the
// FirstFramePos of that moment. The search's own values are put back afterwards.
void TMPEGAudio::RenderPendingResetText()
{
    if (!FResetTextPending)
        return;
    FResetTextPending = false;
    if (FTextTemplate.empty()) {
        FText.clear();
        return;
    }
    struct TRestore {
        TMPEGAudio& Audio;
        TMPEGFileInfo Info;
        int32_t FirstFramePos;
        ~TRestore()
        {
            Audio.FInfo = std::move(Info);
            Audio.FFirstFramePos = FirstFramePos;
        }
    } restore{*this, std::move(FInfo), FFirstFramePos};
    ResetRecord();
    FFirstFramePos = FResetFirstFramePos;
    FText = RenderText(FTextTemplate);
}
