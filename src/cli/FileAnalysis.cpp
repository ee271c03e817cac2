/*
 * Runs one read of an audio file and puts a failure into words. When the result is not a system
 * error number, the file is examined again to find a reason.
 */
#include "FileAnalysis.h"

#include "MpegInfo/TMPEGAudio.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

std::string FileFailure(const std::string& file, int32_t result)
{
    if (result > 0)
        return std::strerror(result);
    struct stat st {};
    // Tested before the file type, because st is filled in only when stat succeeds.
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    return "no MPEG audio frame found, or the file could not be read";
}

TAnalysis AnalyseFile(TMPEGAudio& audio, const std::string& file)
{
    audio.SetOnOpenError(nullptr);
    audio.SetAutoRead(false);
    audio.SetFileName(file);
    TAnalysis analysis;
    analysis.Result = audio.ReadData();
    // Failure can be set although Result is 0, so Failure is what tells success.
    if (analysis.Result != 0)
        analysis.Failure = FileFailure(file, analysis.Result);
    else if (!audio.IsValid()) // ReadData accepts a file of 5 bytes or fewer without reading it
        analysis.Failure = "too small to hold MPEG audio";
    return analysis;
}
