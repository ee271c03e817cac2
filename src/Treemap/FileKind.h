#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The kinds of file a treemap tells apart by colour, from the ending of a file's name.
enum class TFileKind : uint8_t { Audio, Video, Image, Archive, Document, SourceCode, Other };
inline constexpr int FileKindCount = 7;

// The kind of a file named `name` (a bare name or a tree label that ends in one): the text
// after its last "." looked up, in any ASCII letter case, in a small table; Other when the
// name has no such ending or the table does not know it.
TFileKind KindOfName(std::string_view name);

// The kind's name in the legend: "Ljud", "Video", "Bilder", "Arkiv", "Dokument",
// "Källkod", "Övrigt".
std::string_view FileKindName(TFileKind kind);
