#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TMPEGAudio;

// The texts of one tag, UTF-8. Year is the year as text ("" for none), Track 0 for none.
struct TTagValues {
    std::string Artist;
    std::string Title;
    std::string Album;
    std::string Year;
    std::string Comment;
    std::string Genre;
    int Track = 0;

    bool HasArtistOrTitle() const { return !Artist.empty() || !Title.empty(); }
    bool HasAny() const;
};

enum class TTagSource { None, Id3v1, Id3v2, Ape };

// Which tags a file holds and the values to use.
//
// The values to use are the ID3v1 tag's where the file has one (the record TMPEGAudio read),
// else the ID3v2 tag's when it holds any value, else the APE tag's when it holds any, else
// none. An ID3v2 tag at the start of the file is read when its header is sound: "ID3",
// version 2, 3 or 4, a syncsafe size, and an end within the file. An "ID3" header that fails
// these is a damaged tag: the file counts as one without an ID3v2 tag, and nothing may
// rewrite it (a rewrite of a tag that claims more bytes than the file holds would write its
// claimed size over the audio). A v2.3 tag with an extended header is read around that
// header (TagLib 1.13 would read no frame of it). What TagLib cannot parse is no tag.
struct TFileTags {
    bool HasId3v1 = false;
    TTagValues Id3v1;

    int Id3v2Version = 0; // 2, 3 or 4 when the file holds a sound ID3v2 tag; else 0
    int Id3v2Revision = 0;
    bool Id3v2Damaged = false;
    bool Id3v2ExtendedHeader = false; // a v2.3 tag with an extended header
    int64_t Id3v2Size = 0;            // bytes of the sound tag, header and footer included
    TTagValues Id3v2;

    bool HasApe = false;
    TTagValues Ape;

    TTagSource Source = TTagSource::None;
    // The values to use: those of Source (empty values for None).
    const TTagValues& Best() const;
    // Values from an ID3v2 or APE tag that stand in for a missing ID3v1 tag.
    bool UsesOtherTag() const { return Source == TTagSource::Id3v2 || Source == TTagSource::Ape; }
};

// The tags of the file that `audio` has read (its record gives the ID3v1 tag). TagLib reads
// the file through its own stream, opened read-only; only a file that begins with "ID3" or
// ends with an APE tag is handed to it, so that a file with neither costs one open and two
// small reads. A file whose ID3v1 tag wins and whose first frame is its first byte (no room
// for an ID3v2 tag before it) is not read again at all: its APE tag, which would not be
// used, is then not looked for.
TFileTags ReadFileTags(const TMPEGAudio& audio);

// The ID3v2 and APE tags of a file held in memory (the ID3v1 tag is TMPEGAudio's to read).
TFileTags ReadTagBytes(std::string_view bytes);

// Stores the values to use in audio's record when they come from an ID3v2 or APE tag, as
// though the file had an ID3v1 tag holding them (TMPEGAudio::SetTagFields): the macros,
// Artist and Title then render them. A file with an ID3v1 tag, or with no tag, is left as
// TMPEGAudio read it.
void UseBestValues(TMPEGAudio& audio, const TFileTags& tags);
// The same with the file's tags read here; a file with an ID3v1 tag is not read again.
void UseBestValues(TMPEGAudio& audio);

// The ID3v1 genre code of a genre's name (any letter case), 255 when it has none.
uint8_t GenreCode(const std::string& genre);

// The bytes of an ID3v2 tag (header included, `tag` as long as the header says) as TagLib
// can read them: a v2.3 tag with an extended header loses that header (after undoing the
// unsynchronisation, which covers it), and is padded with zeros to its old size, so that
// the audio stays where it was; any other tag comes back as it is.
std::string ReadableId3v2Tag(std::string tag);

// Sets the artist and title frames of the ID3v2 tag of the file open as `fd` (read and
// write), keeping every other frame, and saves the tag in its own version (2.3 stays 2.3; a
// 2.2 tag, which TagLib cannot write, becomes 2.3). The file is changed in place: give it
// a copy. False when TagLib finds no ID3v2 tag or cannot save it.
bool SetId3v2ArtistTitle(int fd, const std::string& artist, const std::string& title);
