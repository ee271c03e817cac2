#pragma once
#include <optional>
#include <string>

class TMPEGAudio;

// What the user asks of a rename: a name of their own instead of the proposal (--name), the
// split of the name into artist and title ("Uppdatera ID3", --split), the portable form of
// the name (--portable).
struct TRenameRequest {
    std::optional<std::string> Name;
    bool Split = false;
    bool Portable = false;
};

// What the rename of one file will do: the name the rename dialog proposes, the name the file
// gets, and the artist and title its tag gets.
struct TRenameChoice {
    std::string Proposal;
    std::string NewName; // the requested name or the proposal; in its portable form when asked
    std::string Artist;
    std::string Title;
};

// The rename dialog's steps up to "OK" for the file at `path`: reads it into `audio` (without an
// open-error handler), proposes a name from its tags (NameFieldsOf) or its old name, takes the user's name if
// given and splits it into artist and title if asked. The split reads the name before its
// portable form, so that the tag keeps the characters the file name cannot.
TRenameChoice ChooseRename(TMPEGAudio& audio, const std::string& path, const TRenameRequest& request);
