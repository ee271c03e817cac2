#pragma once
#include "Treemap/FileKind.h"

#include <cstdint>
#include <string>

// The colours of a treemap, one per kind of file and one for folders' own areas, shared
// by the SVG writer and the shaded picture.
struct TColour {
    uint8_t R, G, B;
    std::string Hex() const; // "#rrggbb"
};
TColour KindColour(TFileKind kind);
TColour FolderColour();
