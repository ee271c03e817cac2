#pragma once
#include "Treemap/SquarifiedLayout.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class TSizeTree;

// Writes a laid-out size tree (built with names) as an SVG picture of `width` by `height`
// pixels, flat colours by kind of file. Each folder is a <g> with attributes data-path (the
// path below the root, "/"-separated; "." for the root) and data-size (its size in bytes),
// holding a <rect> of its own area and then its children; each file is a <rect> with the
// same two attributes. Every tile has a <title> of its path and `sizeLabel` of its size.
// Every text is XML-escaped, and a byte that is not well-formed UTF-8, or a control
// character XML cannot hold, is written as U+FFFD.
void WriteTreemapSvg(std::ostream& out, const TSizeTree& tree, const std::vector<TTile>& tiles, int width, int height,
                     const std::function<std::string(int64_t)>& sizeLabel);

// `text` escaped for XML character data and attribute values.
std::string XmlEscaped(std::string_view text);
