#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The kinds of file a treemap tells apart by colour, in the order of the legend, from the
// ending of a file's name and, for programs, from its execute bit.
enum class TFileKind : uint8_t { Audio, Video, Image, Archive, Document, SourceCode, Program, Other };
inline constexpr int FileKindCount = 8;

// The kind of a file named `name` (a bare name or a tree label that ends in one): the text
// after its last "." looked up, in any ASCII letter case, in a small table; Other when the
// name has no such ending or the table does not know it. Libraries are Program: the
// endings "so", "a" and "o", and a versioned shared library, "libx.so.6" or "libx.so.6.0.1"
// (".so" followed only by dot-separated numbers).
TFileKind KindOfName(std::string_view name);

// The kind of a scanned entry from the scan's own facts, without opening it: `mode` is its
// st_mode. A regular file with an execute bit (for owner, group or others) is Program
// unless its name says it is data (Audio, Video, Image, Archive or Document), as on a
// file system that marks every file executable; a script's source ending ("x.sh") gives
// way to Program. Otherwise, and for a mode of 0 (no facts), KindOfName.
TFileKind KindOfEntry(std::string_view name, uint32_t mode);

// The kind's name in the legend: "Ljud", "Video", "Bilder", "Arkiv", "Dokument",
// "Källkod", "Program", "Övrigt".
std::string_view FileKindName(TFileKind kind);
