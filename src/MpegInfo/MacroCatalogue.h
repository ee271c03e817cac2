#pragma once
// The program's catalogue of 86 template macros over an MPEG audio file (TMPEGAudio),
// the clock and the program itself.

#include "MpegInfo/TMacroDefinitions.h"

// Separates artist from title in a file name ("Artist - Title.mp3").
constexpr char ArtistTitleSeparator = '-';

// The process-wide catalogue. It is built on the first call, which the program makes at
// start before any window or other thread exists, and is only read afterwards; it lives
// until the process ends.
const TMacroDefinitions& MacroDefinitions();

// While an override lives, MacroDefinitions() gives its catalogue instead, so that a test
// can render objects through a catalogue of its own. Overrides nest; they are meant for
// single-threaded tests and must end in the reverse order of their start.
class TMacroCatalogueOverride {
public:
    explicit TMacroCatalogueOverride(const TMacroDefinitions& Catalogue);
    ~TMacroCatalogueOverride();
    TMacroCatalogueOverride(const TMacroCatalogueOverride&) = delete;
    TMacroCatalogueOverride& operator=(const TMacroCatalogueOverride&) = delete;

private:
    const TMacroDefinitions* FPrevious;
};
