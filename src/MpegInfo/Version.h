#pragma once
#include <string>

// The library's own version text, shown by the ProgramVersion macro.
std::string MpegInfoVersion();
