#pragma once
#include <cstdint>
#include <string>

class TMPEGAudio;

// What went wrong with `file`, for a non-zero result of an MpegInfo file operation run
// without an open-error handler: the system's text of a failed open, "no such file", "not a
// regular file" (a folder, FIFO, socket or device, which is never opened), or "no MPEG audio
// frame found, or the file could not be read".
std::string FileFailure(const std::string& file, int32_t result);

struct TAnalysis {
    int32_t Result = 0;  // of ReadData
    std::string Failure; // empty when the file was analysed
};

// Reads `file` into `audio` as every command of kvastra-cli does: without an open-error
// handler, so the result is the raw one. The failure is FileFailure, or "too small to hold
// MPEG audio" for a file that ReadData accepts without reading it, for a message that
// names the file.
TAnalysis AnalyseFile(TMPEGAudio& audio, const std::string& file);
