// ExpandTemplate of the program's catalogue on arbitrary templates, against a fixture MP3
// file with a tag (so that every file macro has a value) and against no data object with a
// list context (so that the list macros reach their association error).
//
// The output of a well-formed UTF-8 template is well-formed UTF-8, a template without the
// delimiter comes back unchanged, and nothing leaves the expansion but the errors the
// engine documents: its own std::runtime_error, and EConvertError from a value's time
// conversion. Templates are capped at
// 1 KiB, so that their text alone cannot make a large output; item widths are the
// engine's to bound, and a width it does not bound shows as an allocation beyond
// libFuzzer's -malloc_limit_mb or as a slow input.
#include "FuzzCheck.h"

#include "MpegInfo/MacroCatalogue.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"

#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace {

std::unique_ptr<TMPEGAudio> Audio;

// Two MPEG 1 layer III frames of 417 bytes (128 kbit/s, 44100 Hz) and an ID3v1 tag whose
// texts hold Windows-1252 letters: "Ålfa" (0xC5) and a comment with "€" (0x80).
std::vector<char> FixtureBytes()
{
    std::vector<char> bytes(2 * 417, 0);
    for (int frame = 0; frame < 2; ++frame)
        std::memcpy(bytes.data() + frame * 417, "\xFF\xFB\x90\x64", 4);
    char tag[128] = {};
    std::memcpy(tag, "TAG", 3);
    std::memcpy(tag + 3, "Nordljus", 8);
    std::memcpy(tag + 33, "\xC5lfa", 4);
    std::memcpy(tag + 63, "Album (live)", 12);
    std::memcpy(tag + 93, "1998", 4);
    std::memcpy(tag + 97, "pris 10 \x80", 10);
    tag[126] = 7;
    tag[127] = 17;
    bytes.insert(bytes.end(), tag, tag + 128);
    return bytes;
}

std::string Expand(std::string_view text, const TMacroData& data, TListContext list)
{
    try {
        return MacroDefinitions().ExpandTemplate(text, data, list);
    } catch (const EConvertError&) {
        return {};
    } catch (const std::runtime_error& error) {
        // The engine's own error (std::runtime_error itself, not a type derived from it).
        FUZZ_CHECK(typeid(error) == typeid(std::runtime_error), "'%s' raised %s: %s", fuzz::Escaped(text).c_str(),
                   typeid(error).name(), error.what());
        return {};
    } catch (const std::exception& error) {
        FUZZ_CHECK(false, "'%s' raised %s: %s", fuzz::Escaped(text).c_str(), typeid(error).name(), error.what());
    }
    return {};
}

void Check(std::string_view text, const TMacroData& data, TListContext list)
{
    const std::string output = Expand(text, data, list);
    if (fuzz::IsValidUtf8(text))
        FUZZ_CHECK(fuzz::IsValidUtf8(output), "'%s' gave '%s'", fuzz::Escaped(text).c_str(),
                   fuzz::Escaped(output).c_str());
    if (text.find('%') == std::string_view::npos)
        FUZZ_CHECK(output == text, "'%s' gave '%s'", fuzz::Escaped(text).c_str(), fuzz::Escaped(output).c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = fuzz::MakeTempFolder();
    const std::string path = folder + "/Alfa - Nordljus.mp3";
    const std::vector<char> bytes = FixtureBytes();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Audio = std::make_unique<TMPEGAudio>();
    Audio->SetOnOpenError(nullptr);
    Audio->SetFileName(path);
    if (!Audio->IsValid() || !Audio->IsTagged()) {
        std::fprintf(stderr, "the fixture %s does not read as a tagged MP3 file\n", path.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, Audio.get(), 0);
    Check(text, nullptr, 1);
    return 0;
}
