/*
 * Sorts files into kinds for colouring, from the name alone or from the name and the mode bits
 * together. KindOfName first tests for a versioned library, then lowers the letters of the last
 * ending and finds it by binary search in a constant table. KindOfEntry starts from that answer
 * and lets an execute bit override it for some kinds. Nothing here opens a file, allocates memory
 * or keeps state between calls.
 */
#include "Treemap/FileKind.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

struct TEnding {
    std::string_view Ending;
    TFileKind Kind;
};

// Sorted by ending, for a binary search.
// clang-format off
constexpr TEnding Endings[] = {
    {"7z", TFileKind::Archive},     {"a", TFileKind::Program},        {"aac", TFileKind::Audio},        {"aiff", TFileKind::Audio},
    {"ape", TFileKind::Audio},      {"avi", TFileKind::Video},        {"bmp", TFileKind::Image},
    {"bz2", TFileKind::Archive},    {"c", TFileKind::SourceCode},     {"cc", TFileKind::SourceCode},
    {"cpp", TFileKind::SourceCode}, {"cs", TFileKind::SourceCode},    {"css", TFileKind::SourceCode},
    {"csv", TFileKind::Document},   {"cxx", TFileKind::SourceCode},   {"deb", TFileKind::Archive},
    {"doc", TFileKind::Document},   {"docx", TFileKind::Document},    {"epub", TFileKind::Document},
    {"flac", TFileKind::Audio},     {"flv", TFileKind::Video},        {"gif", TFileKind::Image},
    {"go", TFileKind::SourceCode},  {"gz", TFileKind::Archive},       {"h", TFileKind::SourceCode},
    {"heic", TFileKind::Image},     {"hpp", TFileKind::SourceCode},   {"htm", TFileKind::Document},
    {"html", TFileKind::Document},  {"iso", TFileKind::Archive},      {"jar", TFileKind::Archive},
    {"java", TFileKind::SourceCode},{"jpeg", TFileKind::Image},       {"jpg", TFileKind::Image},
    {"js", TFileKind::SourceCode},  {"json", TFileKind::Document},    {"m4a", TFileKind::Audio},
    {"m4v", TFileKind::Video},      {"md", TFileKind::Document},      {"mid", TFileKind::Audio},
    {"mkv", TFileKind::Video},      {"mov", TFileKind::Video},        {"mp2", TFileKind::Audio},
    {"mp3", TFileKind::Audio},      {"mp4", TFileKind::Video},        {"mpeg", TFileKind::Video},
    {"mpg", TFileKind::Video},      {"o", TFileKind::Program},        {"odp", TFileKind::Document},     {"ods", TFileKind::Document},
    {"odt", TFileKind::Document},   {"oga", TFileKind::Audio},        {"ogg", TFileKind::Audio},
    {"ogv", TFileKind::Video},      {"opus", TFileKind::Audio},       {"pdf", TFileKind::Document},
    {"php", TFileKind::SourceCode}, {"pl", TFileKind::SourceCode},    {"png", TFileKind::Image},
    {"ppt", TFileKind::Document},   {"pptx", TFileKind::Document},    {"ps", TFileKind::Document},
    {"py", TFileKind::SourceCode},  {"rar", TFileKind::Archive},      {"raw", TFileKind::Image},
    {"rb", TFileKind::SourceCode},  {"rpm", TFileKind::Archive},      {"rs", TFileKind::SourceCode},
    {"rtf", TFileKind::Document},   {"sh", TFileKind::SourceCode},    {"so", TFileKind::Program},       {"svg", TFileKind::Image},
    {"tar", TFileKind::Archive},    {"tex", TFileKind::Document},     {"tgz", TFileKind::Archive},
    {"tif", TFileKind::Image},      {"tiff", TFileKind::Image},       {"ts", TFileKind::SourceCode},
    {"txt", TFileKind::Document},   {"wav", TFileKind::Audio},        {"webm", TFileKind::Video},
    {"webp", TFileKind::Image},     {"wma", TFileKind::Audio},        {"wmv", TFileKind::Video},
    {"xcf", TFileKind::Image},      {"xls", TFileKind::Document},     {"xlsx", TFileKind::Document},
    {"xml", TFileKind::Document},   {"xz", TFileKind::Archive},       {"zip", TFileKind::Archive},
    {"zst", TFileKind::Archive},
};
// clang-format on
constexpr size_t LongestEnding = 4;
// Stops the build when an entry is out of order, because the binary search would then miss endings
// without any sign. A doubled ending passes this test, and the lookup would use the first of the
// two.
static_assert(std::is_sorted(std::begin(Endings), std::end(Endings),
                             [](const TEnding& a, const TEnding& b) { return a.Ending < b.Ending; }));

// "libx.so.6", "libx.so.6.0.1": ".so." and then only digits and dots, a digit last.
bool IsVersionedLibrary(std::string_view name)
{
    if (name.empty() || name.back() < '0' || name.back() > '9')
        return false;
    // The last ".so." counts, so "a.so.b.so.6" is judged by "6" alone. A name that starts with it,
    // such as ".so.6", has no library name before it and is refused.
    const size_t so = name.rfind(".so.");
    if (so == std::string_view::npos || so == 0)
        return false;
    const std::string_view version = name.substr(so + 4);
    if (version.empty() || version.back() == '.')
        return false;
    // True while the last character read was a digit, so a dot is accepted only after a number.
    // "6.0.1" passes; "6..1" fails at its second dot and ".6" at its first.
    bool digitBefore = false;
    for (const char c : version) {
        if (c == '.') {
            if (!digitBefore)
                return false;
            digitBefore = false;
        } else if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

TFileKind KindOfName(std::string_view name)
{
    // Must come before the ending lookup, which would see only "6" in "libx.so.6" and answer
    // Other.
    if (IsVersionedLibrary(name))
        return TFileKind::Program;
    const size_t dot = name.rfind('.');
    // This limit also keeps the copy below inside its four-character buffer: "jpeg" just fits,
    // "backup" is Other. A longer ending added to the table needs LongestEnding raised, or it is
    // never found. A dot in first place counts too, so ".zip" is an Archive.
    if (dot == std::string_view::npos || name.size() - dot - 1 > LongestEnding)
        return TFileKind::Other;
    char lower[LongestEnding];
    const size_t length = name.size() - dot - 1;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[dot + 1 + i];
        // Only A to Z change, whatever the locale; the bytes of other letters stay as they are and
        // match no entry.
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view ending(lower, length);
    const auto* found = std::lower_bound(std::begin(Endings), std::end(Endings), ending,
                                         [](const TEnding& e, std::string_view key) { return e.Ending < key; });
    // The search gives the first entry not below the key, which may be a neighbour or the end.
    // "jpe" lands on "jpeg", so the equality test is what makes it Other. An empty ending, from a
    // name that ends in a dot, fails the same way.
    return found != std::end(Endings) && found->Ending == ending ? found->Kind : TFileKind::Other;
}

TFileKind KindOfEntry(std::string_view name, uint32_t mode)
{
    const TFileKind byName = KindOfName(name);
    // The regular-file test is needed because folders carry execute bits as well, as their search
    // permission. With mode 0100755 a file named "run" becomes Program, while "song.mp3" stays
    // Audio.
    const bool executable = S_ISREG(mode) && (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    if (executable && (byName == TFileKind::SourceCode || byName == TFileKind::Other))
        return TFileKind::Program;
    return byName;
}

std::string_view FileKindName(TFileKind kind)
{
    // Without a default case, a compiler that checks switches over enums can report a kind added
    // but not named here.
    switch (kind) {
    case TFileKind::Audio:
        return "Ljud";
    case TFileKind::Video:
        return "Video";
    case TFileKind::Image:
        return "Bilder";
    case TFileKind::Archive:
        return "Arkiv";
    case TFileKind::Document:
        return "Dokument";
    case TFileKind::SourceCode:
        return "Källkod";
    case TFileKind::Program:
        return "Program";
    case TFileKind::Other:
        return "Övrigt";
    }
    // Reached only by a value outside the enumeration, which gets the name of Other.
    return "Övrigt";
}
