#pragma once
#include <string>

// The naming rules of the MP3 rename dialog, as plain functions shared by the dialog,
// kvastra-cli and the tests.

// The proposed new name of a file. A tagged file gets "artist - title.mp3" from its trimmed
// tag texts. An untagged file's name is tidied: underscores become blanks, the first hyphen
// gets one blank on each side where it has none, and the last three characters (the old
// extension, whatever it is) are replaced by "mp3".
std::string ProposeName(bool tagged, const std::string& artist, const std::string& title, const std::string& fileName);

// "Uppdatera ID3": a name split at its first hyphen. The artist is everything before the
// hyphen (a blank right before it stays); the title starts two characters after it (the
// hyphen and the blank of the proposed form are skipped, whatever that second character is)
// and loses its last four characters (".mp3"). A name without a hyphen names no artist:
// HasArtist is false, and the title is the whole name less its last four characters.
struct TSplitName {
    bool HasArtist = false;
    std::string Artist;
    std::string Title;
};
TSplitName SplitName(const std::string& name);

// The artist and title the rename dialog starts from, and whether the proposed name is built
// from them as from a tag's: the ID3v1 tag's where the file has one (audio's Artist and
// Title); else, where its ID3v2 (or APE) tag names an artist or a title, that tag's texts
// whole; else audio's default texts, and the proposal is the tidied file name.
class TMPEGAudio;
struct TFileTags;
struct TNameFields {
    bool Tagged = false;
    std::string Artist;
    std::string Title;
};
TNameFields NameFieldsOf(const TMPEGAudio& audio, const TFileTags& tags);
