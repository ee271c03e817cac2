#pragma once
#include <cstdint>
#include <string>

class TMPEGAudio;
struct TFileTags;

// One line of JSON describing `audio` as it stands: "Result" (the given result code),
// "FirstFramePos", "IsValid", "IsTagged" and every field of its record under the field's
// own name. Texts are JSON strings (control characters such as NUL as \u0000; bytes that
// are not UTF-8, possible in Linux file names, as U+FFFD), numbers are numbers and flags
// true or false. "Modified", right after the packed "FileDate", is the file's modification
// time as IsoLocalTime writes it, or "" when the read found none. Last comes "ID3v2",
// Id3v2Json of the file's tags.
std::string InfoJson(const TMPEGAudio& audio, int32_t result, const TFileTags& tags);

// The file's ID3v2 tag as a JSON object: "Version" (2, 3 or 4), "Revision", "Artist",
// "Title", "Album", "Year", "Track" (0 for none), "Genre" and "Comment"; null when the file
// has no sound ID3v2 tag (none, or a damaged one).
std::string Id3v2Json(const TFileTags& tags);

// The local time `seconds` (since the epoch) in ISO 8601, with the offset from UTC that the
// time zone has at that moment: "2026-12-31T23:59:58+01:00"; "" when it cannot be converted.
std::string IsoLocalTime(int64_t seconds);
