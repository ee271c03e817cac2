#include "Mp3Fix/RenameOperation.h"

#include "MpegInfo/TMPEGAudio.h"

TApplyResult ApplyNewName(TMPEGAudio& audio, const std::string& fullPath, const std::string& artist,
                          const std::string& title, const std::string& newName)
{
    TApplyResult result;
    audio.SetArtist(artist);
    audio.SetTitle(title);
    result.TagResult = audio.WriteTag();
    result.Rename = RenameInFolder(fullPath, newName);
    return result;
}
