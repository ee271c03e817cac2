#pragma once
#include <cstdint>
#include <string>

class TMPEGAudio;

// What went wrong with `file`, for a non-zero result of an MpegInfo file operation run
// without an open-error handler: the system's text of a failed open, "no such file", "not a
// regular file" (a folder, FIFO, socket or device, which is never opened), or "no MPEG audio
// frame found, or the file could not be read".
std::string FileFailure(const std::string& file, int32_t result);

// Reads `file` into `audio` as every command of kvastra-cli does: without an open-error
// handler, so the result is the raw one. Returns the empty text when the file was analysed,
// else what went wrong (FileFailure, or "too small to hold MPEG audio"), for a message that
// names the file.
std::string AnalyseFile(TMPEGAudio& audio, const std::string& file);
