#include "Mp3Fix/PortableName.h"

#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TextHelpers.h"

namespace {

constexpr std::size_t MaxNameBytes = 255;

bool RefusedOnFat(const TUtf8Char& ch)
{
    if (!ch.WellFormed || ch.CodePoint < 0x20 || ch.CodePoint == 0x7F)
        return true;
    return ch.CodePoint < 0x80 &&
           std::string_view("\\/:*?\"<>|").find(static_cast<char>(ch.CodePoint)) != std::string_view::npos;
}

// The longest start of `text` of at most `limit` bytes that ends at a character boundary.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + CharByteLength(text, end);
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

} // namespace

std::string PortableName(std::string_view name)
{
    std::string portable;
    portable.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const TUtf8Char ch = ReadUtf8Char(name, at);
        if (RefusedOnFat(ch))
            portable += '_';
        else
            portable.append(name.substr(at, ch.Length));
        at += ch.Length;
    }
    if (portable.size() <= MaxNameBytes)
        return portable;
    // Every character left is well-formed, so the cut below never splits one.
    const std::size_t ending = EndsWithMp3(portable) ? 4 : 0;
    const std::string_view stem(portable.data(), portable.size() - ending);
    return std::string(CutAtCharacter(stem, MaxNameBytes - ending)) + portable.substr(portable.size() - ending);
}
