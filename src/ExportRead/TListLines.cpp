/*
 * Cuts an input into lines inside one reused buffer, and parses the counts and permission texts
 * found in such lines. Next searches the unread bytes for a newline, and when there is none moves
 * them to the front, grows the buffer if it is full and reads on. The parsers keep no state and
 * report bad text by returning false, leaving it to the caller to raise an error.
 */
#include "ExportRead/TListLines.h"

#include "ExportRead/TExportInput.h"

#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace {

constexpr size_t ChunkBytes = 256 * 1024;

} // namespace

TListLines::TListLines(TExportInput& input)
    : FInput(input)
    , FBuffer(ChunkBytes)
{
}

void TListLines::Fail(size_t line, const std::string& what) const
{
    throw TExportError(FInput.Name(), "line " + std::to_string(line) + ": " + what);
}

bool TListLines::Next(std::string_view& line)
{
    // Bytes already searched are not searched again when a line takes several reads.
    size_t searched = FStart;
    for (;;) {
        if (const void* found = std::memchr(FBuffer.data() + searched, '\n', FEnd - searched)) {
            const size_t end = static_cast<size_t>(static_cast<const char*>(found) - FBuffer.data());
            line = std::string_view(FBuffer.data() + FStart, end - FStart);
            FStart = end + 1;
            break;
        }
        // The last line may lack its newline; it is handed out as it stands, and the call after it
        // returns false.
        if (FDone) {
            if (FStart == FEnd)
                return false;
            line = std::string_view(FBuffer.data() + FStart, FEnd - FStart);
            FStart = FEnd;
            break;
        }
        searched = FEnd;
        // Moving the rest to the front is what ends the life of the view returned before. With
        // FStart 100 and FEnd 150, 50 bytes move and both `searched` and FEnd become 50.
        if (FStart > 0) {
            std::memmove(FBuffer.data(), FBuffer.data() + FStart, FEnd - FStart);
            searched -= FStart;
            FEnd -= FStart;
            FStart = 0;
        }
        // The buffer doubles from 256 KiB up to 16 MiB; if it is full at that size without a
        // newline, the line is refused. FNumber + 1 names it, as it is not counted yet.
        if (FEnd == FBuffer.size()) {
            if (FBuffer.size() >= MaxLineBytes)
                Fail(FNumber + 1, "a line longer than " + std::to_string(MaxLineBytes >> 20) + " MiB: no file list");
            FBuffer.resize(FBuffer.size() * 2);
        }
        const size_t got = FInput.Read(FBuffer.data() + FEnd, FBuffer.size() - FEnd, FRead);
        FRead += got;
        FEnd += got;
        FDone = got == 0;
    }
    ++FNumber;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

bool ParseCount(std::string_view text, int64_t& value)
{
    if (text.empty())
        return false;
    int64_t result = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        // The digits of "9223372036854775808" overflow at the last addition, so the text is
        // refused; `value` is written only on success.
        if (__builtin_mul_overflow(result, 10, &result) || __builtin_add_overflow(result, ch - '0', &result))
            return false;
    }
    value = result;
    return true;
}

// On overflow `value` still receives the wrapped product, so it must not be used after false.
bool ScaleCount(int64_t count, int64_t unit, int64_t& value)
{
    return !__builtin_mul_overflow(count, unit, &value);
}

std::string QuotedField(std::string_view text)
{
    constexpr size_t shown = 40;
    return "'" + std::string(text.substr(0, shown)) + (text.size() > shown ? "...'" : "'");
}

// Accepts d, l and - as the first letter and refuses others; `mode` is set only when the whole
// text is valid. "-rwsr-xr-x" gives S_IFREG with 04755.
bool ModeOfPermissions(std::string_view text, uint32_t& mode)
{
    // An ACL's "+" may follow the ten letters.
    if (text.size() < 10 || text.size() > 11 || (text.size() == 11 && text[10] != '+'))
        return false;
    uint32_t bits = 0;
    switch (text[0]) {
    case 'd':
        bits = S_IFDIR;
        break;
    case 'l':
        bits = S_IFLNK;
        break;
    case '-':
        bits = S_IFREG;
        break;
    default:
        return false;
    }
    constexpr uint32_t special[3] = {S_ISUID, S_ISGID, S_ISVTX};
    for (int who = 0; who < 3; ++who) {
        const char r = text[static_cast<size_t>(1 + who * 3)];
        const char w = text[static_cast<size_t>(2 + who * 3)];
        const char x = text[static_cast<size_t>(3 + who * 3)];
        // Owner, group and others take shifts 6, 3 and 0, the places of their octal digits.
        const int shift = 6 - who * 3;
        if ((r != 'r' && r != '-') || (w != 'w' && w != '-'))
            return false;
        bits |= (r == 'r' ? 4u : 0u) << shift | (w == 'w' ? 2u : 0u) << shift;
        // A small letter means the special bit together with execute, the capital (32 lower in
        // ASCII) the special bit alone: "rwS" for the owner gives 0600 and S_ISUID.
        const char setLetter = who == 2 ? 't' : 's';
        if (x == 'x')
            bits |= 1u << shift;
        else if (x == setLetter)
            bits |= 1u << shift | special[who];
        else if (x == setLetter - 32)
            bits |= special[who];
        else if (x != '-')
            return false;
    }
    mode = bits;
    return true;
}
