/*
 * Turns a CSV file list into entries of a list tree, one record at a time. ReadCsvList takes the
 * first record as the header and notes where each known column stands; every later record must
 * have as many fields and becomes one TListEntry, added under its path. Its nextRecord joins lines
 * from TListLines until the quotes pair up, then has SplitRecord fill the shared fields, so each
 * call overwrites the record before. A malformed record ends the reading through TListLines::Fail,
 * with the line the record began on.
 */
#include "ExportRead/CsvListReader.h"

#include "ExportRead/TListLines.h"
#include "ExportRead/TListTree.h"

#include <algorithm>
#include <array>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The values index both ColumnNames and the column array of ReadCsvList, so the names must keep
// this order; ColumnCount stays last, as it gives both arrays their size.
enum TColumn { Path, Size, Blocks, Inode, Links, Type, ColumnCount };
constexpr std::array<const char*, ColumnCount> ColumnNames{"path", "size", "blocks", "inode", "links", "type"};

enum class TSplit { Whole, OpenQuote };

// The fields of `record`, unquoted; OpenQuote when a quoted field goes on past its end
// (a line break in it). An error is thrown through `lines`.
TSplit SplitRecord(std::string_view record, std::vector<std::string>& fields, const TListLines& lines, size_t line)
{
    fields.clear();
    fields.emplace_back();
    size_t at = 0;
    while (at <= record.size()) {
        // Taken anew in each round: the emplace_back below may move the fields, which would leave
        // an older reference dangling.
        std::string& field = fields.back();
        if (at < record.size() && record[at] == '"') {
            ++at;
            for (;;) {
                const size_t quote = record.find('"', at);
                if (quote == std::string_view::npos)
                    return TSplit::OpenQuote;
                field.append(record.substr(at, quote - at));
                at = quote + 1;
                // A doubled quote stands for one quote in the text and the field goes on; a single
                // one closes the field.
                if (at < record.size() && record[at] == '"') {
                    field.push_back('"');
                    ++at;
                    continue;
                }
                break;
            }
            if (at < record.size() && record[at] != ',')
                lines.Fail(line, "field " + std::to_string(fields.size()) + ": text after its closing quote");
        } else {
            const size_t end = std::min(record.find(',', at), record.size());
            const std::string_view text = record.substr(at, end - at);
            if (text.find('"') != std::string_view::npos)
                lines.Fail(line, "field " + std::to_string(fields.size()) +
                                     ": a quote in a field that is not quoted (write it \"\" in a quoted field)");
            field.append(text);
            at = end;
        }
        if (at >= record.size())
            break;
        ++at; // the comma
        // Begun right after the comma, so a record that ends in a comma has an empty last field:
        // "a," gives "a" and "".
        fields.emplace_back();
    }
    return TSplit::Whole;
}

// Only ASCII letters are changed, whatever the locale: 'P' (80) becomes 'p' (112), and the bytes
// of other UTF-8 letters stay as they are.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
    return text;
}

} // namespace

void ReadCsvList(TExportInput& input, TListTree& tree)
{
    TListLines lines(input);
    std::string_view line;
    std::vector<std::string> fields;
    std::string record;

    // The next whole record; false at the end.
    size_t start = 0;
    const auto nextRecord = [&]() -> bool {
        // Empty lines are passed over between records only; inside a quoted field an empty line
        // adds its line break to the text.
        do {
            if (!lines.Next(line))
                return false;
        } while (line.empty());
        start = lines.Number();
        record.assign(line);
        // Quotes come in pairs in a whole record: while their count is odd, a quoted field
        // goes on past the line's end. Counted a line at a time, so that a record of many
        // lines is split once.
        // A stray quote in the first line is named at once, not taken for a field that goes on.
        bool open = std::count(line.begin(), line.end(), '"') % 2 != 0 &&
                    SplitRecord(record, fields, lines, start) == TSplit::OpenQuote;
        while (open) {
            if (!lines.Next(line))
                lines.Fail(start, "a quoted field that is never closed");
            // Checked before appending, so that a quote that is never closed cannot gather the
            // rest of a huge list in memory.
            if (record.size() + line.size() >= TListLines::MaxLineBytes)
                lines.Fail(start, "a record longer than 16 MiB: no file list");
            record.push_back('\n');
            record.append(line);
            // An odd count switches between open and closed, an even one changes nothing: a line
            // with one quote closes the field, while one with just a doubled quote leaves it open.
            open ^= std::count(line.begin(), line.end(), '"') % 2 != 0;
        }
        if (SplitRecord(record, fields, lines, start) == TSplit::OpenQuote)
            lines.Fail(start, "a quoted field that is never closed");
        return true;
    };

    if (!nextRecord())
        lines.Fail(1, "no header line (path,size,...)");
    // A UTF-8 byte order mark would otherwise become part of the first column's name, and "path"
    // would not be recognized.
    if (fields.front().starts_with("\xEF\xBB\xBF"))
        fields.front().erase(0, 3);
    // For each known column the index of its field in a record, -1 while the header has not named
    // it: "Size,Owner,Path" gives Size 0 and Path 2.
    std::array<int, ColumnCount> column;
    column.fill(-1);
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto named = std::find(ColumnNames.begin(), ColumnNames.end(), Lower(fields[i]));
        if (named == ColumnNames.end())
            continue;
        int& at = column[static_cast<size_t>(named - ColumnNames.begin())];
        if (at >= 0)
            lines.Fail(start, "the header names the column '" + std::string(*named) + "' twice");
        at = static_cast<int>(i);
    }
    if (column[Path] < 0 || column[Size] < 0)
        lines.Fail(start, "the header names no 'path' or no 'size' column (path,size[,blocks,inode,links,type])");
    // Compared with each record below, which keeps the indexes in column within fields.
    const size_t columns = fields.size();

    const auto given = [&](TColumn c) -> const std::string* {
        return column[c] < 0 || fields[static_cast<size_t>(column[c])].empty()
                   ? nullptr
                   : &fields[static_cast<size_t>(column[c])];
    };
    // A field that is not given counts as 0. The line in start is captured by reference, so an
    // error names the record at hand.
    const auto count = [&](TColumn c, const char* what) {
        int64_t value = 0;
        if (const std::string* text = given(c); text && !ParseCount(*text, value))
            lines.Fail(start, std::string(what) + " " + QuotedField(*text) + " is no count");
        return value;
    };

    while (nextRecord()) {
        if (fields.size() != columns)
            lines.Fail(start, std::to_string(fields.size()) + " fields, the header names " + std::to_string(columns));
        TListEntry entry;
        const std::string& size = fields[static_cast<size_t>(column[Size])];
        if (!ParseCount(size, entry.Bytes))
            lines.Fail(start, "size " + QuotedField(size) + " is no count of bytes");
        // The fallback when no blocks are given; otherwise ScaleCount replaces it, so size 100
        // with blocks 8 gives DiskBytes 8 * 512 = 4096.
        entry.DiskBytes = entry.Bytes;
        if (given(Blocks) && !ScaleCount(count(Blocks, "blocks"), 512, entry.DiskBytes))
            lines.Fail(start, "blocks " + QuotedField(*given(Blocks)) + ": more bytes than 2^63");
        entry.Inode = static_cast<uint64_t>(count(Inode, "inode"));
        entry.Links = static_cast<uint64_t>(count(Links, "links"));
        if (const std::string* type = given(Type)) {
            const std::string kind = Lower(*type);
            if (kind == "d" || kind == "dir" || kind == "directory")
                entry.Folder = true;
            else if (kind == "l" || kind == "link" || kind == "symlink")
                entry.Mode = S_IFLNK | 0777;
            else if (kind != "f" && kind != "file")
                lines.Fail(start, "type " + QuotedField(*type) + " is none of f, d, l");
        }
        try {
            tree.Add(fields[static_cast<size_t>(column[Path])], entry);
        } catch (const TListPathError& e) {
            lines.Fail(start, e.what());
        }
    }
}
