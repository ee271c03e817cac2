#pragma once
// The list values of a report over MPEG audio files: file and group numbers, counts, sums
// of playing time and length per group and per list, the file's folder relative to the
// output document, the output document and the template. A report renders its sections
// through a catalogue that holds the program's macros followed by these list macros with
// value procedures; the engine's last-match lookup then finds the list macros.

#include "MpegInfo/TMacroDefinitions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TMPEGAudio;

// A run of files of a report that share a group key, with its sums.
struct TReportGroup {
    std::size_t First = 0; // index of its first file in TReportList::Files
    std::size_t Count = 0;
    int64_t Duration = 0; // sum of Info().Duration, in seconds
    int64_t Length = 0;   // sum of Info().FileLength, in bytes
};

// What a report's list values are computed from.
struct TReportList {
    std::vector<const TMPEGAudio*> Files; // in report order
    std::vector<TReportGroup> Groups;     // in report order, once the list is grouped
    int64_t Duration = 0;                 // sums over the whole list
    int64_t Length = 0;
    std::size_t ArtistCount = 0;           // distinct Artist() texts, exact match
    std::string TemplateName;              // the template file's name, without folder
    std::optional<std::string> OutputFile; // the output document, absolute
    std::string BaseFolder;                // absolute, ending in "/": FPR is relative to it

    // FPR of a folder as a file's name gives it; files of one folder follow each other, so
    // the last answer is kept.
    const std::string& RelativeFolderOf(const std::string& folder) const;

private:
    mutable std::string FLastFolder;
    mutable std::string FLastRelative;
    mutable bool FHasLast = false;
};

// Where in a report an expansion takes place. The expansion's list context points to it.
struct TReportPlace {
    const TReportList* List = nullptr;
    const TMPEGAudio* File = nullptr; // the data object, if any
    std::size_t FileNo = 0;           // 1-based number of the file in the list; 0 outside an item
    std::size_t GroupNo = 0;          // 1-based number of the group; 0 outside a group
};

inline TListContext ListContextOf(const TReportPlace& place)
{
    return reinterpret_cast<TListContext>(&place);
}

// What a section of the report knows, and so which list values have a value procedure in
// its catalogue. A list value without one gives the engine's association error there.
enum class TReportScope {
    Document, // header and footer: whole-list values only
    Group,    // group header and footer: also the group's values and the data object's folder
    Item,     // an item: also the file's numbers
    Key,      // a group or sort key, before the list is ordered: whole-list sums and the file's folder
};

// The program's catalogue (MacroDefinitions()) followed by a copy of each of its list
// macros, in the same order, with the value procedures that `scope` knows. OutputDoc and
// OutputPath get theirs only when `hasOutput`.
TMacroDefinitions BuildReportCatalogue(TReportScope scope, bool hasOutput);

// The path that leads from the folder `from` to the folder `to`, both absolute and ending
// in "/": "/"-separated, ending in "/", with "../" steps where `to` is not below `from`;
// empty when they are the same folder.
std::string RelativeFolder(const std::string& from, const std::string& to);

// Seconds as hours, minutes and seconds with the locale's time separator; hours have at
// least two digits and are not limited to 24 ("26:00:05").
std::string HoursMinutesSeconds(int64_t seconds);
