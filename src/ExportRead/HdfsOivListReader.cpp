/*
 * Reads the delimited text of hdfs oiv into a list tree. ReadHdfsOivList first learns the
 * delimiter and the places of the columns from the header, then has Split cut each further line by
 * that delimiter and adds one entry per line. The fields are views into the current line, so an
 * entry is finished before the next line is read.
 */
#include "ExportRead/HdfsOivListReader.h"

#include "ExportRead/TListLines.h"
#include "ExportRead/TListTree.h"

#include <sys/stat.h>
#include <vector>

namespace {

// Neighbouring delimiters give an empty field, so "a,,b" splits into three. The delimiter must not
// be empty, or at would never advance.
void Split(std::string_view line, std::string_view delimiter, std::vector<std::string_view>& fields)
{
    fields.clear();
    for (size_t at = 0;;) {
        const size_t end = line.find(delimiter, at);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(at));
            return;
        }
        fields.push_back(line.substr(at, end - at));
        at = end + delimiter.size();
    }
}

} // namespace

void ReadHdfsOivList(TExportInput& input, TListTree& tree)
{
    TListLines lines(input);
    std::string_view line;
    if (!lines.Next(line) || !line.starts_with("Path"))
        lines.Fail(1, "no header of hdfs oiv -p Delimited (Path, Replication, ..., Permission, ...)");
    std::string delimiter = "\t";
    // "Path" is 4 bytes long, so what lies between it and "Replication" is the delimiter: in
    // "Path,Replication" next is 5, which gives ",". The test for more than 4 keeps the delimiter
    // from being empty, and it is copied because line moves on to the records.
    if (const size_t next = line.find("Replication"); next != std::string_view::npos && next > 4)
        delimiter = std::string(line.substr(4, next - 4));

    std::vector<std::string_view> fields;
    Split(line, delimiter, fields);
    const size_t columns = fields.size();
    int path = -1, size = -1, permission = -1, replication = -1;
    for (size_t i = 0; i < columns; ++i) {
        // Points at the index to fill in; a column that is not used gives nullptr and is passed
        // over.
        int* named = fields[i] == "Path"          ? &path
                     : fields[i] == "FileSize"    ? &size
                     : fields[i] == "Permission"  ? &permission
                     : fields[i] == "Replication" ? &replication
                                                  : nullptr;
        if (named && *named >= 0)
            lines.Fail(1, "the header names the column '" + std::string(fields[i]) + "' twice");
        if (named)
            *named = static_cast<int>(i);
    }
    if (path < 0 || size < 0 || permission < 0)
        lines.Fail(1, "the header names no Path, FileSize or Permission column");

    while (lines.Next(line)) {
        if (line.empty())
            continue;
        Split(line, delimiter, fields);
        if (fields.size() != columns)
            lines.Fail(std::to_string(fields.size()) + " fields, the header names " + std::to_string(columns) +
                       " (a name with the delimiter or a line break in it?)");
        TListEntry entry;
        const std::string_view bytes = fields[static_cast<size_t>(size)];
        if (!ParseCount(bytes, entry.Bytes))
            lines.Fail("FileSize " + QuotedField(bytes) + " is no count of bytes");
        const std::string_view letters = fields[static_cast<size_t>(permission)];
        if (!ModeOfPermissions(letters, entry.Mode))
            lines.Fail("Permission " + QuotedField(letters) + " is no permission text (drwxr-xr-x, -rw-r--r--)");
        entry.Folder = S_ISDIR(entry.Mode);
        entry.DiskBytes = entry.Bytes;
        if (replication >= 0) {
            const std::string_view copies = fields[static_cast<size_t>(replication)];
            int64_t factor = 0;
            if (!ParseCount(copies, factor))
                lines.Fail("Replication " + QuotedField(copies) + " is no count");
            // A folder keeps DiskBytes equal to its size, though its Replication must still be a
            // count; a file of 100 bytes with factor 3 gets 300.
            if (!entry.Folder && !ScaleCount(entry.Bytes, factor, entry.DiskBytes))
                lines.Fail("FileSize times Replication passes 2^63 bytes");
        }
        try {
            tree.Add(fields[static_cast<size_t>(path)], entry);
        } catch (const TListPathError& e) {
            lines.Fail(e.what());
        }
    }
}
