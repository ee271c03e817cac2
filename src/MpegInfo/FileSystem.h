#pragma once
#include "MpegInfo/TextHelpers.h"

#include <cstdint>
#include <string>
#include <string_view>

// The file-system operations that the MPEG audio code needs, in Linux terms.

// True for a regular file or a symbolic link to one; a folder, FIFO, socket or device is
// no file.
bool FileExists(const std::string& path);

// `path` made absolute against the working folder, with "." and ".." components removed
// lexically (symbolic links are not resolved). Repeated slashes collapse to one.
std::string ExpandFileName(const std::string& path);
// `folder` made absolute as ExpandFileName does, ending in "/"; the empty text stands for
// the working folder.
std::string AbsoluteFolder(const std::string& folder);

// True when `name` ends in ".mp3" in any ASCII letter case (song.mp3, SONG.MP3, Song.Mp3).
bool EndsWithMp3(std::string_view name);

// The text after the last "/" (the whole text when there is none).
std::string ExtractFileName(const std::string& path);

// The text up to and including the last "/" (empty when there is none).
std::string ExtractFilePath(const std::string& path);

// The local time `seconds` (since the epoch) packed as a DOS date and time:
// bits 31..25 year - 1980, 24..21 month, 20..16 day, 15..11 hours, 10..5 minutes,
// 4..0 seconds / 2. -1 when the time lies before 1980 or after 2107 or cannot be
// converted.
int32_t PackDosDateTime(int64_t seconds);
// A packed DOS date and time as a date-time value; 0 for 0 and for a packing that is no
// valid date and time (a month 0 or 13, a 30 February, a minute 60).
TDateTime UnpackDosDateTime(int32_t packed);

// The label of the file system that holds `path`, found among the links of
// /dev/disk/by-label; empty text when there is none or it cannot be told.
std::string ReadVolumeLabel(const std::string& path);
