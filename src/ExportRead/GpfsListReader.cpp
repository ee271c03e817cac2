/*
 * Reads a GPFS policy file list line by line into a list tree. ReadGpfsList cuts each line at the
 * separator before the path, has Words split the fields in front of it and Unescape decode the
 * path behind it, and adds one entry to the tree. The fields are told apart by position alone, and
 * a line that does not fit ends the reading through TListLines::Fail.
 */
#include "ExportRead/GpfsListReader.h"

#include "ExportRead/TListLines.h"
#include "ExportRead/TListTree.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// `escaped` with each %XX made its byte; false for a "%" without two hexadecimal digits.
bool Unescape(std::string_view escaped, std::string& path)
{
    path.clear();
    for (size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] != '%') {
            path.push_back(escaped[at]);
            continue;
        }
        // Both digits must lie within the text, and low stays -1 when the first is no digit, so
        // one test covers each way to fail. "%20" gives 2 * 16 + 0 = 32, a blank, and at then
        // passes over the two digits.
        const int high = at + 2 < escaped.size() ? HexDigit(escaped[at + 1]) : -1;
        const int low = high >= 0 ? HexDigit(escaped[at + 2]) : -1;
        if (low < 0)
            return false;
        path.push_back(static_cast<char>(high * 16 + low));
        at += 2;
    }
    return true;
}

// A run of blanks and tabs is one separator, so no word is empty. The words are views into text
// and last no longer than it does.
void Words(std::string_view text, std::vector<std::string_view>& words)
{
    words.clear();
    for (size_t at = 0; at < text.size();) {
        const size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
}

} // namespace

void ReadGpfsList(TExportInput& input, TListTree& tree)
{
    TListLines lines(input);
    std::string_view line;
    std::vector<std::string_view> words;
    std::string path;
    while (lines.Next(line)) {
        if (line.empty())
            continue;
        // The first " -- " is the separator; a later one belongs to the path.
        const size_t split = line.find(" -- ");
        if (split == std::string_view::npos)
            lines.Fail("no ' -- ' before the path (INODE GEN SNAPID [SHOW fields] -- PATH)");
        Words(line.substr(0, split), words);
        if (words.size() < 3)
            lines.Fail("no INODE GEN SNAPID before ' -- '");
        TListEntry entry;
        int64_t number = 0;
        for (size_t i = 0; i < 3; ++i)
            if (!ParseCount(words[i], number))
                lines.Fail(std::string(i == 0   ? "INODE"
                                       : i == 1 ? "GEN"
                                                : "SNAPID") +
                           " " + QuotedField(words[i]) + " is no number");
        // The loop left SNAPID in number, so INODE is parsed once more; GEN and SNAPID are only
        // checked.
        ParseCount(words[0], number);
        entry.Inode = static_cast<uint64_t>(number);
        if (words.size() < 4)
            lines.Fail("no FILE_SIZE before ' -- ': the rule must SHOW it (SHOW(VARCHAR(FILE_SIZE) || ...))");
        if (words.size() > 6)
            lines.Fail("more SHOW fields than FILE_SIZE KB_ALLOCATED MODE");
        if (!ParseCount(words[3], entry.Bytes))
            lines.Fail("FILE_SIZE " + QuotedField(words[3]) + " is no count of bytes");
        // Stands when KB_ALLOCATED is absent; a KB_ALLOCATED of 4 replaces it with 4 * 1024 =
        // 4096.
        entry.DiskBytes = entry.Bytes;
        if (words.size() > 4) {
            int64_t kib = 0;
            if (!ParseCount(words[4], kib))
                lines.Fail("KB_ALLOCATED " + QuotedField(words[4]) + " is no count");
            if (!ScaleCount(kib, 1024, entry.DiskBytes))
                lines.Fail("KB_ALLOCATED " + QuotedField(words[4]) + ": more bytes than 2^63");
        }
        if (words.size() > 5) {
            if (!ModeOfPermissions(words[5], entry.Mode))
                lines.Fail("MODE " + QuotedField(words[5]) + " is no permission text (drwxr-xr-x, -rw-r--r--)");
            // The folder flag is set from MODE alone; without MODE it keeps the value a new entry
            // has.
            entry.Folder = S_ISDIR(entry.Mode);
        }
        if (!Unescape(line.substr(split + 4), path))
            lines.Fail("the path has a '%' without two hexadecimal digits after it (ESCAPE '%')");
        try {
            tree.Add(path, entry);
        } catch (const TListPathError& e) {
            lines.Fail(e.what());
        }
    }
}
