#pragma once
#include "Treemap/SquarifiedLayout.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class TSizeTree;

// Writes a laid-out size tree (built with names) as an SVG picture of `width` by `height`
// pixels, flat colours by kind of file. Each folder is a <g> with attributes data-name (the
// entry's name; the root's is the scanned folder's path) and data-size (its size in bytes),
// holding a <rect> of its whole area (its own area shows where its children leave it
// uncovered) and then its children; each file is a <rect> with the same two attributes.
// An entry's path below the root is the data-name of each <g> it lies in, the root's
// left out, and its own, joined by "/" (kvastra-cli's root is named by its absolute path
// ending in "/", so that its name and that make the whole path). Every tile has a
// <title> of its name and
// `sizeLabel` of its size. Every text is XML-escaped (XmlEscaped).
void WriteTreemapSvg(std::ostream& out, const TSizeTree& tree, const std::vector<TTile>& tiles, int width, int height,
                     const std::function<std::string(int64_t)>& sizeLabel);

// `text` escaped for XML character data and attribute values alike: & < > " ' as entities,
// tab, line feed and carriage return as character references (&#9; &#10; &#13;, which
// read back as themselves where raw ones would become spaces), and a byte that is not
// well-formed UTF-8, or a character XML 1.0 cannot hold (other control characters,
// U+FFFE, U+FFFF), as U+FFFD.
std::string XmlEscaped(std::string_view text);
