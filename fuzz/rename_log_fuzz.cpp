// The rename log's escapes and lines, and the portable names, over any bytes. Input: the
// bytes, taken as a file name, as an escaped field, and as a line of a log.
//
// Escaping keeps every byte: the field holds no TAB, LF or CR, is well-formed UTF-8 and reads
// back as the bytes. A field or a line that reads at all is written again as something that
// reads back the same. A portable name is well-formed UTF-8 without a character FAT refuses,
// as long as the name up to 255 bytes and cut to 255 bytes beyond, its ".mp3" kept.
#include "FuzzCheck.h"

#include "Mp3Fix/PortableName.h"
#include "Mp3Fix/RenameLog.h"
#include "MpegInfo/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string field = EscapeLogField(bytes);
    FUZZ_CHECK(field.find_first_of("\t\n\r") == std::string::npos, "raw TAB, LF or CR in %s", field.c_str());
    FUZZ_CHECK(fuzz::IsValidUtf8(field), "field not UTF-8");
    FUZZ_CHECK(UnescapeLogField(field) == bytes, "field does not read back: %s", field.c_str());

    if (const std::optional<std::string> read = UnescapeLogField(bytes))
        FUZZ_CHECK(UnescapeLogField(EscapeLogField(*read)) == read, "field written again differs");

    if (const std::optional<TLoggedRename> rename = ParseRenameLogLine(bytes)) {
        const std::string line = RenameLogLine(*rename);
        FUZZ_CHECK(line.find('\n') == line.size() - 1, "line of more than one line: %s", line.c_str());
        FUZZ_CHECK(ParseRenameLogLine(std::string_view(line).substr(0, line.size() - 1)) == rename,
                   "line written again differs: %s", line.c_str());
    }

    const std::string portable = PortableName(bytes);
    FUZZ_CHECK(fuzz::IsValidUtf8(portable), "portable name not UTF-8");
    FUZZ_CHECK(portable.size() == std::min<std::size_t>(bytes.size(), 255) ||
                   (bytes.size() > 255 && portable.size() <= 255 && portable.size() >= 252),
               "portable name of %zu bytes for %zu", portable.size(), bytes.size());
    for (const char ch : portable)
        FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F &&
                       std::string_view("\\/:*?\"<>|").find(ch) == std::string_view::npos,
                   "refused character %02x kept", static_cast<unsigned char>(ch));
    FUZZ_CHECK(!EndsWithMp3(bytes) || EndsWithMp3(portable), "the .mp3 ending lost");
    return 0;
}
