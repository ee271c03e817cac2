/*
 * Carries out the "OK" of the rename dialog, tag first and name second, and words the message for
 * a tag that could not be written.
 */
#include "Mp3Fix/RenameOperation.h"

#include "MpegInfo/TMPEGAudio.h"

#include <cstring>

TApplyResult ApplyNewName(TMPEGAudio& audio, const std::string& fullPath, const std::string& artist,
                          const std::string& title, const std::string& newName)
{
    TApplyResult result;
    audio.SetArtist(artist);
    audio.SetTitle(title);
    result.TagResult = audio.WriteTag();
    // Runs whatever TagResult says: a failed tag does not hold back the new name.
    result.Rename = RenameInFolder(fullPath, newName);
    return result;
}

std::string TagWriteFailure(const TApplyResult& result, const std::string& fullPath)
{
    // Only a positive result is an errno that strerror can explain.
    if (result.TagResult <= 0)
        return {};
    return "Could not write the ID3 tag to \"" + fullPath + "\": " + std::strerror(result.TagResult);
}
