#pragma once
// The program's catalogue of 86 template macros over an MPEG audio file (TMPEGAudio),
// the clock and the program itself, which MacroDefinitions() (declared with the engine)
// builds on its first call.

#include "MpegInfo/TMacroDefinitions.h"

// Separates artist from title in a file name ("Artist - Title.mp3").
constexpr char ArtistTitleSeparator = '-';
