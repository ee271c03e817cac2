#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// The template "info" prints when no --template or --json is given: one line per file with
// its name, artist and title, playing time, MPEG version and layer, bit rate, sampling
// frequency, channel mode and length.
extern const char* const DefaultInfoTemplate;

// Reads each file with a fresh TMPEGAudio whose template is textTemplate (no open-error
// handler) and writes its rendered Text as one line to out, for every file, in order. A
// file that cannot be read, holds no MPEG audio, or whose template cannot be expanded gets
// a message naming it on err. Returns 0 when every file was analysed and rendered, else 1.
// With bestTags, a file without an ID3v1 tag renders the values of its ID3v2 (else APE) tag
// (FileTags' values to use); without, each renders what TMPEGAudio read.
int PrintInfoTexts(const std::string& textTemplate, const std::vector<std::string>& files, std::ostream& out,
                   std::ostream& err, bool bestTags = false);
