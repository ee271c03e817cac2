/*
 * Settles the name, artist and title for one file from its tags, its old name and the request, and
 * renames nothing itself.
 */
#include "Mp3Fix/RenameChoice.h"

#include "FileTags/FileTags.h"
#include "Mp3Fix/PortableName.h"
#include "Mp3Fix/RenameRules.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TMPEGAudio.h"

TRenameChoice ChooseRename(TMPEGAudio& audio, const std::string& path, const TRenameRequest& request)
{
    TRenameChoice choice;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(path);
    const TNameFields fields = NameFieldsOf(audio, ReadFileTags(audio));
    choice.Artist = fields.Artist;
    choice.Title = fields.Title;
    choice.Proposal = ProposeName(fields.Tagged, choice.Artist, choice.Title, ExtractFileName(path));
    // A requested name that is present but empty is still used; the proposal stands in only when
    // none was given.
    const std::string name = request.Name.value_or(choice.Proposal);
    if (request.Split) {
        const TSplitName parts = SplitName(name);
        // Without an artist part, the artist from the tags stays.
        if (parts.HasArtist)
            choice.Artist = parts.Artist;
        choice.Title = parts.Title;
    }
    choice.NewName = request.Portable ? PortableName(name) : name;
    return choice;
}
