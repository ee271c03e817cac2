/*
 * Plain text rules linking tag texts and file names in both directions. NameFieldsOf picks the
 * artist, the title and the flag that ProposeName takes, and SplitName cuts an edited name back
 * into the two texts. No state is kept, and both name functions look for the first hyphen only.
 */
#include "Mp3Fix/RenameRules.h"

#include "FileTags/FileTags.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"

namespace {

// S without its last `count` characters; a shorter text stays as it is.
std::string DropLastChars(const std::string& s, int count)
{
    const int length = CharCount(s);
    // A text of exactly `count` characters becomes empty, while a shorter one is kept whole: "ab"
    // less 3 is still "ab".
    return length < count ? s : LeftPart(s, length - count);
}

} // namespace

std::string ProposeName(bool tagged, const std::string& artist, const std::string& title, const std::string& fileName)
{
    if (tagged)
        return std::string(TrimControls(artist)) + " - " + std::string(TrimControls(title)) + ".mp3";

    std::string name = fileName;
    for (char& ch : name)
        if (ch == '_')
            ch = ' ';
    // Hyphens and blanks are ASCII, so byte positions serve here.
    const std::size_t hyphen = name.find('-');
    if (hyphen != std::string::npos) {
        // The blank after the hyphen goes in first, because inserting before the hyphen would
        // shift its index: "a-b.mp3" becomes "a- b.mp3", then "a - b.mp3".
        if (hyphen + 1 >= name.size() || name[hyphen + 1] != ' ')
            name.insert(hyphen + 1, 1, ' ');
        if (hyphen == 0 || name[hyphen - 1] != ' ')
            name.insert(hyphen, 1, ' ');
    }
    return DropLastChars(name, 3) + "mp3";
}

TSplitName SplitName(const std::string& name)
{
    TSplitName result;
    const std::size_t hyphen = name.find('-');
    if (hyphen == std::string::npos) {
        result.Title = DropLastChars(name, 4);
        return result;
    }
    result.HasArtist = true;
    result.Artist = name.substr(0, hyphen);
    // Skip the hyphen and the one character after it, whatever its byte length.
    std::size_t titleStart = hyphen + 1;
    // For "A - B.mp3" the hyphen is at 2 and the title starts at 4, giving "B". The size checks
    // let a name that ends in its hyphen yield an empty title.
    if (titleStart < name.size())
        titleStart += CharByteLength(name, titleStart);
    const std::string title = titleStart < name.size() ? LeftPart(name.substr(titleStart), 255) : "";
    result.Title = DropLastChars(title, 4);
    return result;
}

TNameFields NameFieldsOf(const TMPEGAudio& audio, const TFileTags& tags)
{
    if (!audio.IsTagged() && tags.UsesOtherTag() && tags.Best().HasArtistOrTitle())
        return {true, tags.Best().Artist, tags.Best().Title};
    return {audio.IsTagged(), audio.Artist(), audio.Title()};
}
