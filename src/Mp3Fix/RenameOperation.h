#pragma once
#include "Mp3Fix/FileRename.h"

#include <cstdint>
#include <string>

class TMPEGAudio;

// What "OK" of the rename dialog does to the file, in this order: the artist and title are
// stored in the object (each cut to 30 characters), the tag is written under the file's
// current name, and the file is renamed to newName in its own folder (never replacing a
// file). audio must have read fullPath. An input/output failure of the tag writing
// (EInOutError) leaves the operation before the rename.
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
