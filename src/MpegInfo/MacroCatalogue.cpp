/*
 * Builds the table of macros, each with a short name, a long name, a width, an alignment and a way
 * to get its value. Data macros go through ForAudio, which turns a rule on a TMPEGAudio into the
 * stored procedure; system macros hold a procedure without data, templates hold text made of other
 * macros, and special and list entries hold neither. MacroDefinitions builds the table at its
 * first call and hands out that same object afterwards, unless a TMacroCatalogueOverride has put
 * another in its place.
 */
#include "MpegInfo/MacroCatalogue.h"

#include "MpegInfo/DateTimeFormat.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"
#include "MpegInfo/QuantityTexts.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"
#include "MpegInfo/Version.h"

#include <string>
#include <string_view>

namespace {

using TAudioRule = std::string (*)(const TMPEGAudio& audio);

std::string DurationMinutes(const TMPEGAudio& audio)
{
    return MinutesText(audio.Info().Duration);
}

// Takes the part of the file name before the first separator. The folder is cut off first, so a
// separator in a folder name does not count. A name without a separator gives empty text, which
// GuessedArtist takes as nothing found.
std::string ExtractedArtist(const TMPEGAudio& audio)
{
    const std::string name = ExtractFileName(audio.FileName());
    const std::size_t sep = name.find(ArtistTitleSeparator);
    return sep == std::string::npos ? std::string() : Strip(name.substr(0, sep));
}

// Splits at the same first separator as ExtractedArtist, so later separators stay in the title.
std::string ExtractedTitle(const TMPEGAudio& audio)
{
    const std::string name = ExtractFileName(audio.FileName());
    const std::size_t sep = name.find(ArtistTitleSeparator);
    if (sep == std::string::npos)
        return {};
    const std::string title = Strip(name.substr(sep + 1));
    // Only the last dot counts as the start of the extension: "Vol. 2.mp3" gives "Vol. 2". A title
    // without a dot is kept whole.
    const std::size_t dot = title.rfind('.');
    return dot == std::string::npos ? title : title.substr(0, dot);
}

// Tries three sources in order: the tag, the file name, the default. For a tagged file the tag's
// answer is final, even when that artist is empty; the default is reached only when the file has
// no tag and its name gives no artist.
std::string GuessedArtist(const TMPEGAudio& audio)
{
    if (audio.IsTagged())
        return audio.Artist();
    const std::string extracted = ExtractedArtist(audio);
    return extracted.empty() ? audio.DefaultArtist() : extracted;
}

// Same order as GuessedArtist, but decided separately: for an untagged file the title can come
// from the name while the artist is the default, for instance when nothing stands before the
// separator.
std::string GuessedTitle(const TMPEGAudio& audio)
{
    if (audio.IsTagged())
        return audio.Title();
    const std::string extracted = ExtractedTitle(audio);
    return extracted.empty() ? audio.DefaultTitle() : extracted;
}

std::string DurationForm(const TMPEGAudio& audio)
{
    // Appended piece by piece: "m" + std::string&& makes GCC 12 report a false overlap
    // (-Wrestrict, GCC bug 105329) in the string's inlined insert.
    std::string pattern = "m";
    // Quoted because the separator is free text from the locale: a letter in it such as "h" would
    // otherwise be read as part of the pattern.
    pattern += QuoteDateTimeLiteral(LocaleSettings().TimeSeparator);
    pattern += "ss";
    return FormatDateTime(pattern, SecondsToTime(audio.Info().Duration));
}

// Adapts a rule to the form the catalogue stores. The lambda captures the function pointer by
// value, so it stays usable after registration. A data macro must be run with data that holds a
// TMPEGAudio.
TMacroDataProc ForAudio(TAudioRule rule)
{
    return [rule](const TMacroData& data) { return rule(data.As<TMPEGAudio>()); };
}

TMacroSystemProc ProgramVersion()
{
    return [] { return MpegInfoVersion(); };
}

// Registers the macros that read one audio file. TAudioRule is a function pointer, so a rule must
// be a plain function or a lambda without captures; whatever it needs besides the audio object
// comes from a global source, as the date rules do with LocaleSettings().
void AddAudioMacros(TMacroDefinitions& d)
{
    // Fills in what these entries share: the 'N' argument, the group, the kind mkData and an empty
    // template text. It holds d by reference, so it must not outlive this call.
    const auto add = [&d](const char* shortName, const char* name, int width, char align, const char* description,
                          TAudioRule rule) {
        d.AddMacro(shortName, name, width, align, 'N', description, "Mpeg audio file", TMacroKind::mkData,
                   ForAudio(rule), "");
    };
    // clang-format off
    add("FN", "FileName", 40, 'L', "Mpeg audio file name",
        [](const TMPEGAudio& a) { return ExtractFileName(a.FileName()); });
    add("FNS", "FileNameShort", 40, 'L', "Mpeg audio file name short (8+3)",
        [](const TMPEGAudio& a) { return ExtractFileName(a.ShortFileName()); });
    // Keeps the final slash, which the FPN template relies on to join path and name.
    add("FP", "FilePath", 40, 'L', "MPEG audio file path (without file name)",
        [](const TMPEGAudio& a) { return ExtractFilePath(a.FileName()); });
    add("VL", "VolumeLabel", 11, 'L', "Volume label",
        [](const TMPEGAudio& a) { return ExtractFileName(a.Info().VolumeLabel); });
    add("T", "Title", 30, 'L', "Title",
        [](const TMPEGAudio& a) { return a.Title(); });
    add("ET", "ExtractedTitle", 30, 'L', "Title extracted from file name", ExtractedTitle);
    add("GT", "GuessedTitle", 30, 'L', "Title guessed from TAG or from file name", GuessedTitle);
    add("FD", "FileDate", 10, 'L', "Date of last file change",
        [](const TMPEGAudio& a) { return FormatDateTime(LocaleSettings().ShortDateFormat, a.FileDateTime()); });
    // A fixed pattern, independent of the locale, with the largest unit first: 2024-03-15 10:30:45
    // gives 20240315103045, 14 characters, so comparing texts compares times.
    add("FDTFS", "FileDateTimeForSort", 14, 'L', "File Date time formated for sorting (yyyymmddhhmmss).",
        [](const TMPEGAudio& a) { return FormatDateTime("yyyyMMddHHmmss", a.FileDateTime()); });
    add("FT", "FileTime", 11, 'L', "Time of last file change",
        [](const TMPEGAudio& a) { return FormatDateTime(LocaleSettings().LongTimeFormat, a.FileDateTime()); });
    add("A", "Artist", 30, 'L', "Artist",
        [](const TMPEGAudio& a) { return a.Artist(); });
    add("EA", "ExtractedArtist", 30, 'L', "Artist extracted from file name", ExtractedArtist);
    add("GA", "GuessedArtist", 30, 'L', "Artist guessed from TAG or from file name", GuessedArtist);
    add("ALB", "Album", 35, 'L', "Album",
        [](const TMPEGAudio& a) { return a.Info().Album; });
    add("Y", "Year", 4, 'L', "Year",
        [](const TMPEGAudio& a) { return a.Info().Year; });
    add("CMNT", "Comment", 30, 'L', "Comment",
        [](const TMPEGAudio& a) { return a.Info().Comment; });
    add("G", "Genre", 25, 'L', "Genre description",
        [](const TMPEGAudio& a) { return a.GenreText(); });
    add("GNR", "GenreNr", 3, 'R', "Genre code",
        [](const TMPEGAudio& a) { return std::to_string(a.Info().Genre); });
    add("TR", "Track", 3, 'R', "Album track number",
        [](const TMPEGAudio& a) { return std::to_string(a.Info().Track); });
    add("D", "Duration", 8, 'R', "Duration (seconds)",
        [](const TMPEGAudio& a) { return std::to_string(a.Info().Duration); });
    add("DC", "DurationComma", 10, 'R', "Duration, thousands comma delimited (seconds)",
        [](const TMPEGAudio& a) { return CommaText(a.Info().Duration); });
    // DurationMinutes and DurationMinutesComma share one rule.
    add("DM", "DurationMinutes", 7, 'R', "Duration (minutes)", DurationMinutes);
    add("DMC", "DurationMinutesComma", 9, 'R', "Duration, thousands comma delimited (minutes)",
        DurationMinutes);
    add("DF", "DurationForm", 8, 'R', "Duration (formated as MM:SS)", DurationForm);
    add("L", "Length", 12, 'R', "File length in bytes",
        [](const TMPEGAudio& a) { return std::to_string(a.Info().FileLength); });
    add("LC", "LengthComma", 15, 'R', "File length in bytes, thousands comma delimited",
        [](const TMPEGAudio& a) { return CommaText(a.Info().FileLength); });
    add("LK", "LengthKB", 9, 'R', "File length in kilobytes",
        [](const TMPEGAudio& a) { return KiloBytesText(a.Info().FileLength); });
    add("LKC", "LengthKBComma", 11, 'R', "File length in kilobytes, thousands comma delimited",
        [](const TMPEGAudio& a) { return KiloBytesCommaText(a.Info().FileLength); });
    add("LM", "LengthMB", 9, 'R', "File length in megabytes (one decimal place)",
        [](const TMPEGAudio& a) { return MegaBytesText(a.Info().FileLength); });
    add("V", "Version", 3, 'L', "MPEG Audio version.",
        [](const TMPEGAudio& a) { return a.VersionText(); });
    add("LY", "Layer", 3, 'L', "MPEG Audio Layer Type (I, II, III or else for unknown)",
        [](const TMPEGAudio& a) { return a.LayerText(); });
    // Prints the stored number, so an unknown layer shows as 0.
    add("LYN", "LayerNr", 1, 'L', "MPEG Audio Layer Type (1, 2, 3 or else for unknown)",
        [](const TMPEGAudio& a) { return std::to_string(a.Info().Layer); });
    add("SR", "SampleRate", 5, 'R', "Sample rate",
        [](const TMPEGAudio& a) { return std::to_string(a.Info().SampleRate); });
    // The long double divisor keeps the fraction: 44100 gives 44.1, where an integer division
    // would give 44.
    add("SRK", "SampleRateKHz", 4, 'R', "Sample rate in kilobytes",
        [](const TMPEGAudio& a) { return FormatNumberF(a.Info().SampleRate / 1000.0L, 4, 1); });
    add("BR", "BitRate", 3, 'R', "BitRate in kilobytes",
        [](const TMPEGAudio& a) {
            // -1 is the record's mark for a variable bit rate and must not reach the text as a
            // number.
            return a.Info().BitRate == -1 ? std::string("VBR") : std::to_string(a.Info().BitRate);
        });
    // The flag macros come in pairs over one accessor: the plain name passes "Yes" and "No", the
    // starred name "*" and a blank.
    add("EP", "ErrorProt", 3, 'L', "Error protection ('Yes'/'No')",
        [](const TMPEGAudio& a) { return a.ErrorProtText("Yes", "No"); });
    add("EP*", "ErrorProt*", 1, 'L', "Error Protection ('*'/' ')",
        [](const TMPEGAudio& a) { return a.ErrorProtText("*", " "); });
    add("C", "Copyright", 3, 'L', "Copyrighted ('Yes'/'No')",
        [](const TMPEGAudio& a) { return a.CopyrightText("Yes", "No"); });
    add("C*", "Copyright*", 1, 'L', "Copyrighted ('*'/' ')",
        [](const TMPEGAudio& a) { return a.CopyrightText("*", " "); });
    add("O", "Original", 3, 'L', "Original ('Yes'/'No')",
        [](const TMPEGAudio& a) { return a.OriginalText("Yes", "No"); });
    add("O*", "Original*", 3, 'L', "Original ('*'/' ')",
        [](const TMPEGAudio& a) { return a.OriginalText("*", " "); });
    add("M", "Mode", 12, 'L', "Channel mode ('Stereo'/'Joint-Stereo'/'Dual-Channel'/'Mono')",
        [](const TMPEGAudio& a) { return a.ModeText(); });
    // Only channel mode 3 is mono; joint stereo and dual channel count as "Stereo" here, while M
    // tells them apart.
    add("S", "Stereo", 6, 'L', "Stereo mode ('Stereo'/'Mono')",
        [](const TMPEGAudio& a) { return std::string(a.Info().Mode == 3 ? "Mono" : "Stereo"); });
    // clang-format on
}

// Registers three kinds: mkSystem entries carry a procedure without arguments, mkNoExec entries
// carry nothing to run, and mkTemplate entries carry a text that names other macros.
void AddSystemAndSpecialMacros(TMacroDefinitions& d)
{
    // Run once here, during the build, because the width of PV is taken from the version text; the
    // stored procedure then gives the text itself.
    const TMacroSystemProc version = ProgramVersion();
    d.AddMacro("PV", "ProgramVersion", CharCount(version()), 'L', 'N', "Program version number", "System",
               TMacroKind::mkSystem, version, "");
    // The clock is read inside the lambda, so each run gives the current date. Calling
    // NowDateTime() outside it would freeze the date at the moment the catalogue is built.
    d.AddMacro("CD", "CurrentDate", 10, 'R', 'N', "Current system date", "System", TMacroKind::mkSystem,
               TMacroSystemProc([] { return FormatDateTime(LocaleSettings().ShortDateFormat, NowDateTime()); }), "");
    d.AddMacro("CT", "CurrentTime", 8, 'R', 'N', "Current system time", "System", TMacroKind::mkSystem,
               TMacroSystemProc([] { return FormatDateTime(LocaleSettings().LongTimeFormat, NowDateTime()); }), "");

    // With an empty procedure and an empty template the entry holds no value, so whatever expands
    // these names has to handle mkNoExec itself.
    const auto special = [&d](const char* shortName, const char* name, int width, const char* description) {
        d.AddMacro(shortName, name, width, 'L', 'N', description, "Special", TMacroKind::mkNoExec, {}, "");
    };
    special("NL", "NewLine", 2, "New line (CRLF)");
    special("#", "SoftNewLine", 2, "Soft Newline, not used in output document");
    special("TB", "Tab", 1, "Tabulator");
    special("nnn", "nnn", 1, "Character ASCII code (enter decimal value)");
    special("", "", 1, "Percent sign (%)");

    // The template uses the short names of other entries, so renaming FP or FN means changing this
    // text too. No slash stands between the parts because FP ends in one: /music/ and song.mp3
    // join to /music/song.mp3.
    d.AddMacro("FPN", "FilePathName", 80, 'L', 'N', "File path and name", "Mpeg audio file", TMacroKind::mkTemplate, {},
               "%FP,T%%FN,T%");
    // Depends on GA and GT in the same way. Each follows its own rule, so the two halves may come
    // from different sources.
    d.AddMacro("GAT", "GuessedArtistTitle", 80, 'L', 'N', "Artist and title guessed from TAG or file name",
               "Mpeg audio file", TMacroKind::mkTemplate, {}, "%GA,T% - %GT,T%");
}

// Registered for lists of files, which this program does not render: without a list
// context an item naming one of these stays as written.
void AddListMacros(TMacroDefinitions& d)
{
    // Group stands before Description here, while AddMacro takes the description first. Both are
    // const char*, so a swap would compile unnoticed.
    struct TListEntry {
        const char* ShortName;
        const char* Name;
        int Width;
        char Align;
        const char* Group;
        const char* Description;
    };
    static const TListEntry entries[] = {
        {"FPR", "FilePathRelative", 40, 'L', "List data",
         "MPEG audio file path relative to output document (without file name)"},
        {"N", "No", 6, 'R', "List data", "Order No of file in list"},
        {"FC", "FileCount", 6, 'R', "List data", "Total number of files in list"},
        {"FCC", "FileCountComma", 7, 'R', "List data", "Total number of files in list, thousands comma separated"},
        {"GN", "GroupNo", 6, 'R', "Group Data", "Order No of group"},
        {"GFN", "GroupFileNo", 6, 'R', "Group Data", "Order No of file in group"},
        {"GFC", "GroupFileCount", 6, 'R', "Group Data", "Total number of files in group"},
        {"GFCC", "GroupFileCountComma", 7, 'R', "Group Data",
         "Total number of files in group, thousands comma separated"},
        {"AC", "ArtistCount", 6, 'R', "List data", "Total number of artists in whole list"},
        {"GC", "GroupCount", 6, 'R', "List data", "Total number of groups in whole list"},
        {"GD", "GroupDuration", 8, 'R', "Group Data", "Total duration in seconds for group"},
        {"GDC", "GroupDurationComma", 10, 'R', "Group Data",
         "Total duration in seconds for group, thousands comma separated"},
        {"GDM", "GroupDurationMinutes", 7, 'R', "Group Data", "Total duration in minutes for group"},
        {"GDMC", "GroupDurationMinutesComma", 9, 'R', "Group Data",
         "Total duration in minutes for group, thousands comma separated"},
        {"GDF", "GroupDurationForm", 8, 'R', "Group Data", "Total duration for group, formated as HH:MM:SS"},
        {"GL", "GroupLength", 12, 'R', "Group Data", "Total length in bytes for group"},
        {"GLC", "GroupLengthComma", 15, 'R', "Group Data",
         "Total length in bytes for group, thousands comma separated"},
        {"GLK", "GroupLengthKB", 9, 'R', "Group Data", "Total length in KB for group"},
        {"GLK", "GroupLengthKBComma", 11, 'R', "Group Data", "Total length in KB for group, thousands comma separated"},
        {"GLM", "GroupLengthMB", 9, 'R', "Group Data", "Total length in MB for group"},
        {"DS", "DurationSum", 8, 'R', "List data", "Total duration in seconds for whole list"},
        {"DSC", "DurationSumComma", 10, 'R', "List data",
         "Total duration in seconds for whole list,thousands comma separated"},
        {"DSM", "DurationSumMinutes", 7, 'R', "List data", "Total duration in minutes for whole list"},
        {"DSMC", "DurationSumMinutesComma", 9, 'R', "List data",
         "Total duration in minutes for whole list, thousands comma separated"},
        {"DSF", "DurationSumForm", 8, 'R', "List data", "Total duration for whole list formated as HH:MM:SS"},
        {"LS", "LengthSum", 12, 'R', "List data", "Total length in bytes for all files in list"},
        {"LSC", "LengthSumComma", 15, 'R', "List data",
         "Total length in bytes for all files in list, thousands comma separated"},
        {"LKS", "LengthKBSum", 9, 'R', "List data", "Total length in KB for all files in list"},
        {"LKSC", "LengthKBSumComma", 11, 'R', "List data",
         "Total length in KB for all files in list, thousands comma separated"},
        {"LMS", "LengthMBSum", 9, 'R', "List data", "Total length in MB for all files in list"},
        {"OD", "OutputDoc", 40, 'L', "Output document", "Output document file name"},
        {"OP", "OutputPath", 40, 'L', "Output document", "Output document path (without filename)"},
        {"TN", "TemplateName", 40, 'L', "Output document", "Template name"},
    };
    // An mkList entry carries only its names, layout and description: no procedure and no template
    // text.
    for (const TListEntry& e : entries)
        d.AddMacro(e.ShortName, e.Name, e.Width, e.Align, 'N', e.Description, e.Group, TMacroKind::mkList, {}, "");
}

TMacroDefinitions BuildMacroCatalogue()
{
    TMacroDefinitions d;
    AddAudioMacros(d);
    AddSystemAndSpecialMacros(d);
    AddListMacros(d);
    return d;
}

// Null means that the built-in catalogue is used. This is a plain pointer without a lock, so
// change it only while no other thread calls MacroDefinitions().
const TMacroDefinitions* Override = nullptr;

} // namespace

const TMacroDefinitions& MacroDefinitions()
{
    // Built at the first call, even if an override is in force then, and kept until the program
    // ends. C++ runs this initialisation once even when several threads arrive together.
    static const TMacroDefinitions catalogue = BuildMacroCatalogue();
    return Override != nullptr ? *Override : catalogue;
}

// Remembers the override in force before, so that overrides can nest. Only the address of the
// catalogue is kept, so the catalogue must outlive this object.
TMacroCatalogueOverride::TMacroCatalogueOverride(const TMacroDefinitions& catalogue)
    : FPrevious(Override)
{
    Override = &catalogue;
}

TMacroCatalogueOverride::~TMacroCatalogueOverride()
{
    // Overrides must end in reverse order of their creation, as nested scopes do; otherwise this
    // puts back a pointer whose override has already ended.
    Override = FPrevious;
}
