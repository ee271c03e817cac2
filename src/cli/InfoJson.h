#pragma once
#include <cstdint>
#include <string>

class TMPEGAudio;

// One line of JSON describing `audio` as it stands: "Result" (the given result code),
// "FirstFramePos", "IsValid", "IsTagged" and every field of its record under the field's
// own name. Texts are JSON strings (control characters such as NUL as \u0000; bytes that
// are not UTF-8, possible in Linux file names, as U+FFFD), numbers are numbers and flags
// true or false.
std::string InfoJson(const TMPEGAudio& audio, int32_t result);
