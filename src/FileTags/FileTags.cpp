#include "FileTags/FileTags.h"

#include "MpegInfo/NameTables.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"

#include <taglib/apetag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfilestream.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t Id3v2HeaderSize = 10;
constexpr long ApeFooterSize = 32;
constexpr long Id3v1Size = 128;

// TagLib's own messages about what it cannot parse would reach standard error; the callers
// say what matters about a file themselves.
class TSilentTagLib final : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

void SilenceTagLib()
{
    static TSilentTagLib silent;
    static const bool installed = (TagLib::setDebugListener(&silent), true);
    (void)installed;
}

// The start of the file as an ID3v2 header.
struct THeaderProbe {
    bool Present = false; // the file begins with "ID3"
    bool Sound = false;   // and the header can be a tag's, ending within the file
    int Major = 0;
    uint8_t Flags = 0;
    long End = 0; // the tag's end: header, body and footer
};

THeaderProbe ProbeHeader(const TagLib::ByteVector& head, long length)
{
    THeaderProbe probe;
    if (head.size() < Id3v2HeaderSize || !head.startsWith("ID3"))
        return probe;
    probe.Present = true;
    const auto byte = [&](unsigned i) { return static_cast<uint8_t>(head[i]); };
    probe.Major = byte(3);
    probe.Flags = byte(5);
    if (probe.Major < 2 || probe.Major > 4 || byte(4) == 0xFF)
        return probe;
    long size = 0;
    for (unsigned i = 6; i < 10; ++i) {
        if (byte(i) >= 0x80)
            return probe;
        size = (size << 7) | byte(i);
    }
    probe.End = static_cast<long>(Id3v2HeaderSize) + size + (probe.Major == 4 && (probe.Flags & 0x10) ? 10 : 0);
    probe.Sound = probe.End <= length;
    return probe;
}

bool HasApeFooter(TagLib::IOStream& stream, long length)
{
    for (const long end : {length, length - Id3v1Size}) {
        if (end < ApeFooterSize)
            continue;
        stream.seek(end - ApeFooterSize, TagLib::IOStream::Beginning);
        if (stream.readBlock(8) == TagLib::ByteVector("APETAGEX"))
            return true;
    }
    return false;
}

std::string Utf8(const TagLib::String& text)
{
    return text.to8Bit(true);
}

TTagValues ValuesOf(const TagLib::Tag& tag)
{
    TTagValues values;
    values.Artist = Utf8(tag.artist());
    values.Title = Utf8(tag.title());
    values.Album = Utf8(tag.album());
    values.Comment = Utf8(tag.comment());
    values.Genre = Utf8(tag.genre());
    if (tag.year() != 0)
        values.Year = std::to_string(tag.year());
    values.Track = static_cast<int>(std::min<unsigned>(tag.track(), INT_MAX));
    return values;
}

TTagValues Id3v1ValuesOf(const TMPEGAudio& audio)
{
    const TMPEGFileInfo& info = audio.Info();
    TTagValues values;
    values.Artist = info.Artist;
    values.Title = info.Title;
    values.Album = info.Album;
    values.Comment = info.Comment;
    values.Year = StripRight(info.Year.substr(0, info.Year.find('\0')));
    values.Genre = info.Genre < GenreNames.size() ? GenreNames[info.Genre] : "";
    values.Track = info.Track;
    return values;
}

// The ID3v2 tag of a v2.3 file with an extended header, parsed from a copy without it.
bool ReadAroundExtendedHeader(TagLib::IOStream& stream, const THeaderProbe& probe, TTagValues& values)
{
    stream.seek(0, TagLib::IOStream::Beginning);
    const TagLib::ByteVector bytes = stream.readBlock(static_cast<unsigned long>(probe.End));
    const std::string readable = ReadableId3v2Tag(std::string(bytes.data(), bytes.size()));
    TagLib::ByteVectorStream copy(TagLib::ByteVector(readable.data(), static_cast<unsigned>(readable.size())));
    TagLib::MPEG::File file(&copy, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid() || !file.hasID3v2Tag())
        return false;
    values = ValuesOf(*file.ID3v2Tag());
    return true;
}

// The ID3v2 and APE tags of a stream; only a stream that begins with "ID3" or ends with an
// APE footer is handed to TagLib.
TFileTags ReadOtherTags(TagLib::IOStream& stream)
{
    SilenceTagLib();
    TFileTags tags;
    const long length = stream.length();
    if (length <= 0)
        return tags;
    stream.seek(0, TagLib::IOStream::Beginning);
    const THeaderProbe probe = ProbeHeader(stream.readBlock(Id3v2HeaderSize), length);
    tags.Id3v2Damaged = probe.Present && !probe.Sound;
    if (!probe.Sound && !HasApeFooter(stream, length))
        return tags;

    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (probe.Sound) {
        // A sound header that TagLib does not take for a tag is no tag to rewrite either.
        const bool extended = probe.Major == 3 && (probe.Flags & 0x40);
        const bool read =
            extended ? ReadAroundExtendedHeader(stream, probe, tags.Id3v2) : file.isValid() && file.hasID3v2Tag();
        if (read) {
            if (!extended)
                tags.Id3v2 = ValuesOf(*file.ID3v2Tag());
            tags.Id3v2Version = probe.Major;
            tags.Id3v2Revision = 0;
            if (file.isValid() && file.hasID3v2Tag())
                tags.Id3v2Revision = static_cast<int>(file.ID3v2Tag()->header()->revisionNumber());
            tags.Id3v2ExtendedHeader = extended;
            tags.Id3v2Size = probe.End;
        } else {
            tags.Id3v2Damaged = true;
        }
    }
    if (file.isValid() && file.hasAPETag()) {
        tags.HasApe = true;
        tags.Ape = ValuesOf(*file.APETag());
    }
    return tags;
}

void ChooseSource(TFileTags& tags)
{
    if (tags.HasId3v1)
        tags.Source = TTagSource::Id3v1;
    else if (tags.Id3v2Version != 0 && tags.Id3v2.HasAny())
        tags.Source = TTagSource::Id3v2;
    else if (tags.HasApe && tags.Ape.HasAny())
        tags.Source = TTagSource::Ape;
    else
        tags.Source = TTagSource::None;
}

// A tag TagLib cannot parse is a file without that tag; an allocation that fails on a tag
// claiming gigabytes is one too.
template <class TRead> TFileTags Guarded(TRead read)
{
    try {
        return read();
    } catch (const std::exception&) {
        return {};
    }
}

// True when the file open as fd begins with "ID3" or ends with an APE footer (before an
// ID3v1 tag or not): two small reads, so that a file with neither costs TagLib nothing.
bool MayHoldOtherTags(int fd, int64_t length)
{
    char head[3];
    if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) && std::memcmp(head, "ID3", 3) == 0)
        return true;
    const int64_t tailSize = std::min<int64_t>(length, Id3v1Size + ApeFooterSize);
    char tail[Id3v1Size + ApeFooterSize];
    if (tailSize < ApeFooterSize ||
        ::pread(fd, tail, static_cast<std::size_t>(tailSize), length - tailSize) != tailSize)
        return false;
    const char* end = tail + tailSize;
    return std::memcmp(end - ApeFooterSize, "APETAGEX", 8) == 0 ||
           (tailSize == Id3v1Size + ApeFooterSize && std::memcmp(tail, "APETAGEX", 8) == 0);
}

} // namespace

bool TTagValues::HasAny() const
{
    return !Artist.empty() || !Title.empty() || !Album.empty() || !Year.empty() || !Comment.empty() || !Genre.empty() ||
           Track != 0;
}

const TTagValues& TFileTags::Best() const
{
    static const TTagValues none;
    switch (Source) {
    case TTagSource::Id3v1:
        return Id3v1;
    case TTagSource::Id3v2:
        return Id3v2;
    case TTagSource::Ape:
        return Ape;
    case TTagSource::None:
        break;
    }
    return none;
}

TFileTags ReadFileTags(const TMPEGAudio& audio)
{
    TFileTags tags;
    // The audio of a file whose ID3v1 tag wins and whose first frame is its first byte leaves
    // no room for an ID3v2 tag at its start, and an APE tag would not be used: it is not read
    // again, so that such files cost nothing more.
    const bool onlyId3v1 = audio.IsTagged() && audio.IsValid() && audio.FirstFramePos() == 0;
    if (!onlyId3v1)
        tags = Guarded([&] {
            // Opened here, without blocking and only when it is a regular file: a FIFO would
            // wait for a writer, a device is never read.
            const int fd = ::open(audio.FileName().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return TFileTags{};
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !MayHoldOtherTags(fd, st.st_size)) {
                ::close(fd);
                return TFileTags{};
            }
            TagLib::FileStream stream(fd, true); // closes fd
            return stream.isOpen() ? ReadOtherTags(stream) : TFileTags{};
        });
    if (audio.IsTagged()) {
        tags.HasId3v1 = true;
        tags.Id3v1 = Id3v1ValuesOf(audio);
    }
    ChooseSource(tags);
    return tags;
}

TFileTags ReadTagBytes(std::string_view bytes)
{
    TFileTags tags = Guarded([&] {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
        return ReadOtherTags(stream);
    });
    ChooseSource(tags);
    return tags;
}

void UseBestValues(TMPEGAudio& audio, const TFileTags& tags)
{
    if (!tags.UsesOtherTag())
        return;
    const TTagValues& best = tags.Best();
    const auto track = static_cast<uint8_t>(best.Track > 0 && best.Track <= 255 ? best.Track : 0);
    audio.SetTagFields(best.Title, best.Artist, best.Album, best.Year, best.Comment, GenreCode(best.Genre), track);
}

void UseBestValues(TMPEGAudio& audio)
{
    if (!audio.IsTagged())
        UseBestValues(audio, ReadFileTags(audio));
}

uint8_t GenreCode(const std::string& genre)
{
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string wanted = lower(genre);
    for (std::size_t code = 0; code < GenreNames.size(); ++code)
        if (!wanted.empty() && lower(GenreNames[code]) == wanted)
            return static_cast<uint8_t>(code);
    return 255;
}

std::string ReadableId3v2Tag(std::string tag)
{
    if (tag.size() < Id3v2HeaderSize || tag.compare(0, 3, "ID3") != 0 || tag[3] != 3 || !(tag[5] & 0x40))
        return tag;
    std::string body = tag.substr(Id3v2HeaderSize);
    if (tag[5] & 0x80) {
        // Unsynchronisation put a zero after every 0xFF that could start a false sync.
        std::string plain;
        plain.reserve(body.size());
        for (std::size_t i = 0; i < body.size(); ++i) {
            plain += body[i];
            if (static_cast<uint8_t>(body[i]) == 0xFF && i + 1 < body.size() && body[i + 1] == '\0')
                ++i;
        }
        body = std::move(plain);
    }
    if (body.size() < 4)
        return tag;
    // In v2.3 the extended header's size is a plain big-endian number that leaves out its own
    // four bytes.
    const uint64_t extended = (uint64_t{static_cast<uint8_t>(body[0])} << 24) |
                              (uint64_t{static_cast<uint8_t>(body[1])} << 16) |
                              (uint64_t{static_cast<uint8_t>(body[2])} << 8) | uint64_t{static_cast<uint8_t>(body[3])};
    if (extended > body.size() - 4)
        return tag;
    std::string out = tag.substr(0, Id3v2HeaderSize);
    out[5] = static_cast<char>(static_cast<uint8_t>(out[5]) & ~0xC0);
    out += body.substr(4 + extended);
    out.resize(tag.size(), '\0');
    return out;
}

bool SetId3v2ArtistTitle(int fd, const std::string& artist, const std::string& title)
{
    SilenceTagLib();
    try {
        const int own = ::dup(fd);
        if (own < 0)
            return false;
        TagLib::FileStream stream(own, false); // closes its own descriptor
        if (!stream.isOpen() || stream.readOnly())
            return false;
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid() || !file.hasID3v2Tag())
            return false;
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
        const auto version = tag->header()->majorVersion() >= 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3;
        tag->setArtist(TagLib::String(artist, TagLib::String::UTF8));
        tag->setTitle(TagLib::String(title, TagLib::String::UTF8));
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate);
    } catch (const std::exception&) {
        return false;
    }
}
