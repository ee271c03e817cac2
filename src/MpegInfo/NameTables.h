#pragma once
#include <array>
#include <string>

// Names of the record's codes. GenreNames covers codes 0..125; the other codes have no
// name. Version, layer and mode names are indexed by the record's 0..3 codes.
extern const std::array<std::string, 126> GenreNames;
extern const std::array<std::string, 4> VersionNames;
extern const std::array<std::string, 4> LayerNames;
extern const std::array<std::string, 4> ModeNames;
