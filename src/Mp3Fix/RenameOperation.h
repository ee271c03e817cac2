#pragma once
#include "Mp3Fix/FileRename.h"

#include <cstdint>
#include <string>

class TMPEGAudio;

// What "OK" of the rename dialog does to the file, in this order: the artist and title are
// stored in the object, the tags are written under the file's current name, and the file is
// renamed to newName in its own folder (never replacing a file). audio must have read
// fullPath. An input/output failure of the tag writing (EInOutError) leaves the operation
// before the rename.
//
// What is written:
// - the ID3v1 tag, as the object's record holds it, with the artist and title cut to 30
//   characters. Where the file has no ID3v1 tag but an ID3v2 or APE tag, the new tag's
//   album, year, comment, genre and track are that tag's (FileTags' values to use), never
//   the "[notag]" placeholders of the reset record; a file with no tag gets the record as
//   it stands;
// - where the file has a sound ID3v2 tag, its artist and title frames get the texts given
//   (whole), every other frame, picture and the padding kept, the tag in its own version.
//   TagLib changes a copy made beside the file, never the file itself; the copy's audio is
//   checked against the old byte for byte, its ID3v1 tag added, and it is put on disk and
//   renamed over the file, so that the file is the old one or the new one whatever happens.
//   A damaged ID3v2 tag, or one TagLib cannot save, is left as it is: the ID3v1 tag alone is
//   written, in place, as for a file without one.
struct TApplyResult {
    int32_t TagResult = 0; // WriteTag's result: 0, -1 for no such file, else the open's errno
    TRenameResult Rename;
};

TApplyResult ApplyNewName(TMPEGAudio& audio, const std::string& fullPath, const std::string& artist,
                          const std::string& title, const std::string& newName);

// What to tell the user when the tag could not be written because the file could not be
// opened for writing (read-only, say), naming the file; empty text otherwise. A path that
// names no regular file (a folder node) gets no tag by design and no message.
std::string TagWriteFailure(const TApplyResult& result, const std::string& fullPath);
