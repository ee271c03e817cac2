/*
 * Builds the macro catalogue for a report section and computes the values of its list macros.
 * BuildReportCatalogue copies the program's macros and appends the list macros again, with
 * procedures that ValueProcFor takes from the ListRules table by macro name, as far as Knows
 * allows them in the scope. During an expansion such a procedure turns the list context back into
 * a TReportPlace and reads the shared TReportList. Place and list must therefore stay alive until
 * the expansion returns.
 */
#include "MpegInfo/ReportCatalogue.h"

#include "MpegInfo/FileSystem.h"
#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/MacroCatalogue.h"
#include "MpegInfo/QuantityTexts.h"
#include "MpegInfo/TMPEGAudio.h"

#include <cstdio>
#include <string_view>

namespace {

// What a list value needs to be known.
enum class TNeed {
    List,     // the whole list: counts and sums
    Grouping, // the list divided into groups
    File,     // a file of the list (the data object)
    Group,    // the group the section belongs to
    Number,   // the file's place in the list and its group
    Output,   // an output document
};

// Decides whether a value can be computed in a scope. Grouping values are refused for a key
// because keys are expanded before any group exists, and file values are refused in the document
// scope because its place carries no file. The rules rely on this check and do not test their
// pointers themselves.
bool Knows(TReportScope scope, TNeed need, bool hasOutput)
{
    switch (need) {
    case TNeed::List:
        return true;
    case TNeed::Output:
        return hasOutput;
    case TNeed::Grouping:
        return scope != TReportScope::Key;
    case TNeed::File:
        return scope != TReportScope::Document;
    case TNeed::Group:
        return scope == TReportScope::Group || scope == TReportScope::Item;
    case TNeed::Number:
        return scope == TReportScope::Item;
    }
    return false;
}

// The reverse of ListContextOf: the context has to be the address of a live TReportPlace, as the
// cast cannot detect anything else.
const TReportPlace& PlaceOf(TListContext context)
{
    return *reinterpret_cast<const TReportPlace*>(context);
}

// GroupNo counts from 1. Outside a group it is 0, and the subtraction then wraps to the largest
// index, so at() throws std::out_of_range instead of reading a wrong group.
const TReportGroup& GroupOf(const TReportPlace& place)
{
    return place.List->Groups.at(place.GroupNo - 1);
}

std::string Decimal(int64_t value)
{
    return std::to_string(value);
}

using TPlaceRule = std::string (*)(const TReportPlace& place);

// Links a macro to what it needs and how it is computed. The lambdas in the table capture nothing,
// which is what lets them convert to the plain function pointer in Value.
struct TListRule {
    std::string_view Name; // the macro's Name, which is unique among the list macros
    TNeed Need;
    TPlaceRule Value;
};

// clang-format off
const TListRule ListRules[] = {
    {"FilePathRelative", TNeed::File, [](const TReportPlace& p) {
         // Goes through the list's remembered answer, so a run of files from one folder works out
         // the relative path once.
         return p.List->RelativeFolderOf(ExtractFilePath(p.File->FileName()));
     }},
    {"No", TNeed::Number, [](const TReportPlace& p) { return Decimal(static_cast<int64_t>(p.FileNo)); }},
    {"FileCount", TNeed::List, [](const TReportPlace& p) { return Decimal(static_cast<int64_t>(p.List->Files.size())); }},
    {"FileCountComma", TNeed::List, [](const TReportPlace& p) { return CommaText(static_cast<int64_t>(p.List->Files.size())); }},
    {"GroupNo", TNeed::Group, [](const TReportPlace& p) { return Decimal(static_cast<int64_t>(p.GroupNo)); }},
    {"GroupFileNo", TNeed::Number, [](const TReportPlace& p) {
         // FileNo counts from 1 and First from 0, so their difference already counts from 1: file
         // 5 in a group with First 3 is number 2.
         return Decimal(static_cast<int64_t>(p.FileNo - GroupOf(p).First));
     }},
    {"GroupFileCount", TNeed::Group, [](const TReportPlace& p) { return Decimal(static_cast<int64_t>(GroupOf(p).Count)); }},
    {"GroupFileCountComma", TNeed::Group, [](const TReportPlace& p) { return CommaText(static_cast<int64_t>(GroupOf(p).Count)); }},
    {"ArtistCount", TNeed::List, [](const TReportPlace& p) { return Decimal(static_cast<int64_t>(p.List->ArtistCount)); }},
    {"GroupCount", TNeed::Grouping, [](const TReportPlace& p) { return Decimal(static_cast<int64_t>(p.List->Groups.size())); }},
    {"GroupDuration", TNeed::Group, [](const TReportPlace& p) { return Decimal(GroupOf(p).Duration); }},
    {"GroupDurationComma", TNeed::Group, [](const TReportPlace& p) { return CommaText(GroupOf(p).Duration); }},
    {"GroupDurationMinutes", TNeed::Group, [](const TReportPlace& p) { return MinutesText(GroupOf(p).Duration); }},
    {"GroupDurationMinutesComma", TNeed::Group, [](const TReportPlace& p) { return MinutesText(GroupOf(p).Duration); }},
    {"GroupDurationForm", TNeed::Group, [](const TReportPlace& p) { return HoursMinutesSeconds(GroupOf(p).Duration); }},
    {"GroupLength", TNeed::Group, [](const TReportPlace& p) { return Decimal(GroupOf(p).Length); }},
    {"GroupLengthComma", TNeed::Group, [](const TReportPlace& p) { return CommaText(GroupOf(p).Length); }},
    {"GroupLengthKB", TNeed::Group, [](const TReportPlace& p) { return KiloBytesText(GroupOf(p).Length); }},
    {"GroupLengthKBComma", TNeed::Group, [](const TReportPlace& p) { return KiloBytesCommaText(GroupOf(p).Length); }},
    {"GroupLengthMB", TNeed::Group, [](const TReportPlace& p) { return MegaBytesText(GroupOf(p).Length); }},
    {"DurationSum", TNeed::List, [](const TReportPlace& p) { return Decimal(p.List->Duration); }},
    {"DurationSumComma", TNeed::List, [](const TReportPlace& p) { return CommaText(p.List->Duration); }},
    {"DurationSumMinutes", TNeed::List, [](const TReportPlace& p) { return MinutesText(p.List->Duration); }},
    {"DurationSumMinutesComma", TNeed::List, [](const TReportPlace& p) { return MinutesText(p.List->Duration); }},
    {"DurationSumForm", TNeed::List, [](const TReportPlace& p) { return HoursMinutesSeconds(p.List->Duration); }},
    {"LengthSum", TNeed::List, [](const TReportPlace& p) { return Decimal(p.List->Length); }},
    {"LengthSumComma", TNeed::List, [](const TReportPlace& p) { return CommaText(p.List->Length); }},
    {"LengthKBSum", TNeed::List, [](const TReportPlace& p) { return KiloBytesText(p.List->Length); }},
    {"LengthKBSumComma", TNeed::List, [](const TReportPlace& p) { return KiloBytesCommaText(p.List->Length); }},
    {"LengthMBSum", TNeed::List, [](const TReportPlace& p) { return MegaBytesText(p.List->Length); }},
    {"OutputDoc", TNeed::Output, [](const TReportPlace& p) { return ExtractFileName(*p.List->OutputFile); }},
    {"OutputPath", TNeed::Output, [](const TReportPlace& p) { return ExtractFilePath(*p.List->OutputFile); }},
    {"TemplateName", TNeed::List, [](const TReportPlace& p) { return p.List->TemplateName; }},
};
// clang-format on

TMacroValueProc ValueProcFor(const TMacro& macro, TReportScope scope, bool hasOutput)
{
    for (const TListRule& rule : ListRules)
        if (rule.Name == macro.Name) {
            // A rule that the scope does not know yields an empty procedure, the same result as
            // for a macro that has no rule at all.
            if (!Knows(scope, rule.Need, hasOutput))
                return {};
            const TPlaceRule value = rule.Value;
            // The rule's function pointer is captured by value, so the procedure holds no
            // reference to the loop variable.
            return TMacroListProc([value](TListContext context) { return value(PlaceOf(context)); });
        }
    return {};
}

// Splits at slashes and drops empty parts, so "/a//b/" gives "a" and "b", and "/" gives nothing.
// The parts are views into `folder`, whose text must outlive them.
std::vector<std::string_view> FolderParts(std::string_view folder)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos)
            end = folder.size();
        if (end > start)
            parts.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

// Returns a reference to the remembered text, which the next call with a different folder
// overwrites. BaseFolder is not part of the comparison, so it has to be final before the first
// call.
const std::string& TReportList::RelativeFolderOf(const std::string& folder) const
{
    // Without FHasLast, a first call with an empty folder would match the initial FLastFolder and
    // return an answer that was never computed.
    if (!FHasLast || folder != FLastFolder) {
        FLastFolder = folder;
        FLastRelative = RelativeFolder(BaseFolder, AbsoluteFolder(folder));
        FHasLast = true;
    }
    return FLastRelative;
}

TMacroDefinitions BuildReportCatalogue(TReportScope scope, bool hasOutput)
{
    const TMacroDefinitions& program = MacroDefinitions();
    TMacroDefinitions catalogue;
    const auto copy = [&catalogue](const TMacro& m, TMacroValueProc valueProc) {
        catalogue.AddMacro(m.ShortName, m.Name, m.DefaultWidth, m.DefaultAlign, m.DefaultCase, m.Description, m.Group,
                           m.Kind, std::move(valueProc), m.Template);
    };
    // The first pass copies every macro with its own procedure, so the ones that are not list
    // macros behave as in the program's catalogue.
    for (int i = 0; i < program.Count(); ++i)
        copy(program.Macros(i), program.Macros(i).ValueProc);
    // The list macros must be added after the full copy, because lookup takes the last match. They
    // are added even when ValueProcFor returns an empty procedure, so the scope's answer always
    // hides the first copy.
    for (int i = 0; i < program.Count(); ++i) {
        const TMacro& macro = program.Macros(i);
        if (macro.Kind == TMacroKind::mkList)
            copy(macro, ValueProcFor(macro, scope, hasOutput));
    }
    return catalogue;
}

// Drops the shared leading parts, climbs once for each part left in `from` and then descends into
// the rest of `to`. From "/r/out/" to "/r/music/a/" one part is shared, which gives "../music/a/".
// Parts are compared exactly, so a difference in case counts as another folder.
std::string RelativeFolder(const std::string& from, const std::string& to)
{
    const std::vector<std::string_view> fromParts = FolderParts(from);
    const std::vector<std::string_view> toParts = FolderParts(to);
    std::size_t common = 0;
    while (common < fromParts.size() && common < toParts.size() && fromParts[common] == toParts[common])
        ++common;
    std::string path;
    for (std::size_t i = common; i < fromParts.size(); ++i)
        path += "../";
    for (std::size_t i = common; i < toParts.size(); ++i) {
        path += toParts[i];
        path += '/';
    }
    return path;
}

std::string HoursMinutesSeconds(int64_t seconds)
{
    // The remainders lie between -59 and 59, so a sign, two digits and the terminator fit in four
    // bytes.
    char hours[24], minutes[4], rest[4];
    std::snprintf(hours, sizeof hours, "%02lld", static_cast<long long>(seconds / 3600));
    // The minutes are taken modulo 60 because the hours are written separately: 3725 seconds are
    // 62 minutes, written as 1 hour, 2 minutes and 5 seconds.
    std::snprintf(minutes, sizeof minutes, "%02d", static_cast<int>(seconds / 60 % 60));
    std::snprintf(rest, sizeof rest, "%02d", static_cast<int>(seconds % 60));
    const std::string& separator = LocaleSettings().TimeSeparator;
    return hours + separator + minutes + separator + rest;
}
