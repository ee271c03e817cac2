#include "MpegInfo/MacroCatalogue.h"

#include "MpegInfo/DateTimeFormat.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"
#include "MpegInfo/Version.h"

#include <string>
#include <string_view>

namespace {

using TAudioRule = std::string (*)(const TMPEGAudio& Audio);

std::string DurationMinutes(const TMPEGAudio& Audio)
{
    return FormatNumberN(Audio.Info().Duration / 60.0L, 20, 1);
}

std::string ExtractedArtist(const TMPEGAudio& Audio)
{
    const std::string Name = ExtractFileName(Audio.FileName());
    const std::size_t Sep = Name.find(ArtistTitleSeparator);
    return Sep == std::string::npos ? std::string() : Strip(Name.substr(0, Sep));
}

std::string ExtractedTitle(const TMPEGAudio& Audio)
{
    const std::string Name = ExtractFileName(Audio.FileName());
    const std::size_t Sep = Name.find(ArtistTitleSeparator);
    if (Sep == std::string::npos)
        return {};
    const std::string Title = Strip(Name.substr(Sep + 1));
    const std::size_t Dot = Title.rfind('.');
    return Dot == std::string::npos ? Title : Title.substr(0, Dot);
}

std::string GuessedArtist(const TMPEGAudio& Audio)
{
    if (Audio.IsTagged())
        return Audio.Artist();
    const std::string Extracted = ExtractedArtist(Audio);
    return Extracted.empty() ? Audio.DefaultArtist() : Extracted;
}

std::string GuessedTitle(const TMPEGAudio& Audio)
{
    if (Audio.IsTagged())
        return Audio.Title();
    const std::string Extracted = ExtractedTitle(Audio);
    return Extracted.empty() ? Audio.DefaultTitle() : Extracted;
}

std::string DurationForm(const TMPEGAudio& Audio)
{
    const std::string Pattern = "m" + QuoteDateTimeLiteral(LocaleSettings().TimeSeparator) + "ss";
    return FormatDateTime(Pattern, SecondsToTime(Audio.Info().Duration));
}

TMacroDataProc ForAudio(TAudioRule Rule)
{
    return [Rule](const TMacroData& Data) { return Rule(Data.As<TMPEGAudio>()); };
}

TMacroSystemProc ProgramVersion()
{
    return [] { return MpegInfoVersion(); };
}

void AddAudioMacros(TMacroDefinitions& D)
{
    const auto Add = [&D](const char* Short, const char* Name, int Width, char Align, const char* Description,
                          TAudioRule Rule) {
        D.AddMacro(Short, Name, Width, Align, 'N', Description, "Mpeg audio file", TMacroKind::mkData,
                   ForAudio(Rule), "");
    };
    // clang-format off
    Add("FN", "FileName", 40, 'L', "Mpeg audio file name",
        [](const TMPEGAudio& A) { return ExtractFileName(A.FileName()); });
    Add("FNS", "FileNameShort", 40, 'L', "Mpeg audio file name short (8+3)",
        [](const TMPEGAudio& A) { return ExtractFileName(A.ShortFileName()); });
    Add("FP", "FilePath", 40, 'L', "MPEG audio file path (without file name)",
        [](const TMPEGAudio& A) { return ExtractFilePath(A.FileName()); });
    Add("VL", "VolumeLabel", 11, 'L', "Volume label",
        [](const TMPEGAudio& A) { return ExtractFileName(A.Info().VolumeLabel); });
    Add("T", "Title", 30, 'L', "Title",
        [](const TMPEGAudio& A) { return A.Title(); });
    Add("ET", "ExtractedTitle", 30, 'L', "Title extracted from file name", ExtractedTitle);
    Add("GT", "GuessedTitle", 30, 'L', "Title guessed from TAG or from file name", GuessedTitle);
    Add("FD", "FileDate", 10, 'L', "Date of last file change",
        [](const TMPEGAudio& A) { return FormatDateTime(LocaleSettings().ShortDateFormat, A.FileDateTime()); });
    Add("FDTFS", "FileDateTimeForSort", 14, 'L', "File Date time formated for sorting (yyyymmddhhmmss).",
        [](const TMPEGAudio& A) { return FormatDateTime("yyyyMMddHHmmss", A.FileDateTime()); });
    Add("FT", "FileTime", 11, 'L', "Time of last file change",
        [](const TMPEGAudio& A) { return FormatDateTime(LocaleSettings().LongTimeFormat, A.FileDateTime()); });
    Add("A", "Artist", 30, 'L', "Artist",
        [](const TMPEGAudio& A) { return A.Artist(); });
    Add("EA", "ExtractedArtist", 30, 'L', "Artist extracted from file name", ExtractedArtist);
    Add("GA", "GuessedArtist", 30, 'L', "Artist guessed from TAG or from file name", GuessedArtist);
    Add("ALB", "Album", 35, 'L', "Album",
        [](const TMPEGAudio& A) { return A.Info().Album; });
    Add("Y", "Year", 4, 'L', "Year",
        [](const TMPEGAudio& A) { return A.Info().Year; });
    Add("CMNT", "Comment", 30, 'L', "Comment",
        [](const TMPEGAudio& A) { return A.Info().Comment; });
    Add("G", "Genre", 25, 'L', "Genre description",
        [](const TMPEGAudio& A) { return A.GenreText(); });
    Add("GNR", "GenreNr", 3, 'R', "Genre code",
        [](const TMPEGAudio& A) { return std::to_string(A.Info().Genre); });
    Add("TR", "Track", 3, 'R', "Album track number",
        [](const TMPEGAudio& A) { return std::to_string(A.Info().Track); });
    Add("D", "Duration", 8, 'R', "Duration (seconds)",
        [](const TMPEGAudio& A) { return std::to_string(A.Info().Duration); });
    Add("DC", "DurationComma", 10, 'R', "Duration, thousands comma delimited (seconds)",
        [](const TMPEGAudio& A) { return FormatNumberN(A.Info().Duration, 20, 0); });
    // DurationMinutes and DurationMinutesComma share one rule.
    Add("DM", "DurationMinutes", 7, 'R', "Duration (minutes)", DurationMinutes);
    Add("DMC", "DurationMinutesComma", 9, 'R', "Duration, thousands comma delimited (minutes)",
        DurationMinutes);
    Add("DF", "DurationForm", 8, 'R', "Duration (formated as MM:SS)", DurationForm);
    Add("L", "Length", 12, 'R', "File length in bytes",
        [](const TMPEGAudio& A) { return std::to_string(A.Info().FileLength); });
    Add("LC", "LengthComma", 15, 'R', "File length in bytes, thousands comma delimited",
        [](const TMPEGAudio& A) { return FormatNumberN(A.Info().FileLength, 20, 0); });
    Add("LK", "LengthKB", 9, 'R', "File length in kilobytes",
        [](const TMPEGAudio& A) { return std::to_string(A.Info().FileLength / 1024); });
    Add("LKC", "LengthKBComma", 11, 'R', "File length in kilobytes, thousands comma delimited",
        [](const TMPEGAudio& A) { return FormatNumberN(A.Info().FileLength / 1024.0L, 20, 0); });
    Add("LM", "LengthMB", 9, 'R', "File length in megabytes (one decimal place)",
        [](const TMPEGAudio& A) { return FormatNumberF(A.Info().FileLength / 1048576.0L, 20, 1); });
    Add("V", "Version", 3, 'L', "MPEG Audio version.",
        [](const TMPEGAudio& A) { return A.VersionText(); });
    Add("LY", "Layer", 3, 'L', "MPEG Audio Layer Type (I, II, III or else for unknown)",
        [](const TMPEGAudio& A) { return A.LayerText(); });
    Add("LYN", "LayerNr", 1, 'L', "MPEG Audio Layer Type (1, 2, 3 or else for unknown)",
        [](const TMPEGAudio& A) { return std::to_string(A.Info().Layer); });
    Add("SR", "SampleRate", 5, 'R', "Sample rate",
        [](const TMPEGAudio& A) { return std::to_string(A.Info().SampleRate); });
    Add("SRK", "SampleRateKHz", 4, 'R', "Sample rate in kilobytes",
        [](const TMPEGAudio& A) { return FormatNumberF(A.Info().SampleRate / 1000.0L, 4, 1); });
    Add("BR", "BitRate", 3, 'R', "BitRate in kilobytes",
        [](const TMPEGAudio& A) {
            return A.Info().BitRate == -1 ? std::string("VBR") : std::to_string(A.Info().BitRate);
        });
    Add("EP", "ErrorProt", 3, 'L', "Error protection ('Yes'/'No')",
        [](const TMPEGAudio& A) { return A.ErrorProtText("Yes", "No"); });
    Add("EP*", "ErrorProt*", 1, 'L', "Error Protection ('*'/' ')",
        [](const TMPEGAudio& A) { return A.ErrorProtText("*", " "); });
    Add("C", "Copyright", 3, 'L', "Copyrighted ('Yes'/'No')",
        [](const TMPEGAudio& A) { return A.CopyrightText("Yes", "No"); });
    Add("C*", "Copyright*", 1, 'L', "Copyrighted ('*'/' ')",
        [](const TMPEGAudio& A) { return A.CopyrightText("*", " "); });
    Add("O", "Original", 3, 'L', "Original ('Yes'/'No')",
        [](const TMPEGAudio& A) { return A.OriginalText("Yes", "No"); });
    Add("O*", "Original*", 3, 'L', "Original ('*'/' ')",
        [](const TMPEGAudio& A) { return A.OriginalText("*", " "); });
    Add("M", "Mode", 12, 'L', "Channel mode ('Stereo'/'Joint-Stereo'/'Dual-Channel'/'Mono')",
        [](const TMPEGAudio& A) { return A.ModeText(); });
    Add("S", "Stereo", 6, 'L', "Stereo mode ('Stereo'/'Mono')",
        [](const TMPEGAudio& A) { return std::string(A.Info().Mode == 3 ? "Mono" : "Stereo"); });
    // clang-format on
}

void AddSystemAndSpecialMacros(TMacroDefinitions& D)
{
    const TMacroSystemProc Version = ProgramVersion();
    D.AddMacro("PV", "ProgramVersion", CharCount(Version()), 'L', 'N', "Program version number", "System",
               TMacroKind::mkSystem, Version, "");
    D.AddMacro("CD", "CurrentDate", 10, 'R', 'N', "Current system date", "System", TMacroKind::mkSystem,
               TMacroSystemProc([] { return FormatDateTime(LocaleSettings().ShortDateFormat, NowDateTime()); }), "");
    D.AddMacro("CT", "CurrentTime", 8, 'R', 'N', "Current system time", "System", TMacroKind::mkSystem,
               TMacroSystemProc([] { return FormatDateTime(LocaleSettings().LongTimeFormat, NowDateTime()); }), "");

    const auto Special = [&D](const char* Short, const char* Name, int Width, const char* Description) {
        D.AddMacro(Short, Name, Width, 'L', 'N', Description, "Special", TMacroKind::mkNoExec, {}, "");
    };
    Special("NL", "NewLine", 2, "New line (CRLF)");
    Special("#", "SoftNewLine", 2, "Soft Newline, not used in output document");
    Special("TB", "Tab", 1, "Tabulator");
    Special("nnn", "nnn", 1, "Character ASCII code (enter decimal value)");
    Special("", "", 1, "Percent sign (%)");

    D.AddMacro("FPN", "FilePathName", 80, 'L', 'N', "File path and name", "Mpeg audio file",
               TMacroKind::mkTemplate, {}, "%FP,T%%FN,T%");
    D.AddMacro("GAT", "GuessedArtistTitle", 80, 'L', 'N', "Artist and title guessed from TAG or file name",
               "Mpeg audio file", TMacroKind::mkTemplate, {}, "%GA,T% - %GT,T%");
}

// Registered for lists of files, which this program does not render: without a list
// context an item naming one of these stays as written.
void AddListMacros(TMacroDefinitions& D)
{
    struct TListEntry {
        const char* Short;
        const char* Name;
        int Width;
        char Align;
        const char* Group;
        const char* Description;
    };
    static const TListEntry Entries[] = {
        {"FPR", "FilePathRelative", 40, 'L', "List data", "MPEG audio file path relative to output document (without file name)"},
        {"N", "No", 6, 'R', "List data", "Order No of file in list"},
        {"FC", "FileCount", 6, 'R', "List data", "Total number of files in list"},
        {"FCC", "FileCountComma", 7, 'R', "List data", "Total number of files in list, thousands comma separated"},
        {"GN", "GroupNo", 6, 'R', "Group Data", "Order No of group"},
        {"GFN", "GroupFileNo", 6, 'R', "Group Data", "Order No of file in group"},
        {"GFC", "GroupFileCount", 6, 'R', "Group Data", "Total number of files in group"},
        {"GFCC", "GroupFileCountComma", 7, 'R', "Group Data", "Total number of files in group, thousands comma separated"},
        {"AC", "ArtistCount", 6, 'R', "List data", "Total number of artists in whole list"},
        {"GC", "GroupCount", 6, 'R', "List data", "Total number of groups in whole list"},
        {"GD", "GroupDuration", 8, 'R', "Group Data", "Total duration in seconds for group"},
        {"GDC", "GroupDurationComma", 10, 'R', "Group Data", "Total duration in seconds for group, thousands comma separated"},
        {"GDM", "GroupDurationMinutes", 7, 'R', "Group Data", "Total duration in minutes for group"},
        {"GDMC", "GroupDurationMinutesComma", 9, 'R', "Group Data", "Total duration in minutes for group, thousands comma separated"},
        {"GDF", "GroupDurationForm", 8, 'R', "Group Data", "Total duration for group, formated as HH:MM:SS"},
        {"GL", "GroupLength", 12, 'R', "Group Data", "Total length in bytes for group"},
        {"GLC", "GroupLengthComma", 15, 'R', "Group Data", "Total length in bytes for group, thousands comma separated"},
        {"GLK", "GroupLengthKB", 9, 'R', "Group Data", "Total length in KB for group"},
        {"GLK", "GroupLengthKBComma", 11, 'R', "Group Data", "Total length in KB for group, thousands comma separated"},
        {"GLM", "GroupLengthMB", 9, 'R', "Group Data", "Total length in MB for group"},
        {"DS", "DurationSum", 8, 'R', "List data", "Total duration in seconds for whole list"},
        {"DSC", "DurationSumComma", 10, 'R', "List data", "Total duration in seconds for whole list,thousands comma separated"},
        {"DSM", "DurationSumMinutes", 7, 'R', "List data", "Total duration in minutes for whole list"},
        {"DSMC", "DurationSumMinutesComma", 9, 'R', "List data", "Total duration in minutes for whole list, thousands comma separated"},
        {"DSF", "DurationSumForm", 8, 'R', "List data", "Total duration for whole list formated as HH:MM:SS"},
        {"LS", "LengthSum", 12, 'R', "List data", "Total length in bytes for all files in list"},
        {"LSC", "LengthSumComma", 15, 'R', "List data", "Total length in bytes for all files in list, thousands comma separated"},
        {"LKS", "LengthKBSum", 9, 'R', "List data", "Total length in KB for all files in list"},
        {"LKSC", "LengthKBSumComma", 11, 'R', "List data", "Total length in KB for all files in list, thousands comma separated"},
        {"LMS", "LengthMBSum", 9, 'R', "List data", "Total length in MB for all files in list"},
        {"OD", "OutputDoc", 40, 'L', "Output document", "Output document file name"},
        {"OP", "OutputPath", 40, 'L', "Output document", "Output document path (without filename)"},
        {"TN", "TemplateName", 40, 'L', "Output document", "Template name"},
    };
    for (const TListEntry& E : Entries)
        D.AddMacro(E.Short, E.Name, E.Width, E.Align, 'N', E.Description, E.Group, TMacroKind::mkList, {}, "");
}

TMacroDefinitions BuildMacroCatalogue()
{
    TMacroDefinitions D;
    AddAudioMacros(D);
    AddSystemAndSpecialMacros(D);
    AddListMacros(D);
    return D;
}

const TMacroDefinitions* Override = nullptr;

} // namespace

const TMacroDefinitions& MacroDefinitions()
{
    static const TMacroDefinitions Catalogue = BuildMacroCatalogue();
    return Override != nullptr ? *Override : Catalogue;
}

TMacroCatalogueOverride::TMacroCatalogueOverride(const TMacroDefinitions& Catalogue) : FPrevious(Override)
{
    Override = &Catalogue;
}

TMacroCatalogueOverride::~TMacroCatalogueOverride()
{
    Override = FPrevious;
}
