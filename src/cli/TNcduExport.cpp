/*
 * Writes a tree as an ncdu JSON export, gathered in a string buffer and passed to the stream in
 * large pieces. A folder's opening is held back until the next call, because how its listing ended
 * stands in the same object as its name. Calls must nest as the tree does, under a single root;
 * FDepth and FRootDone enforce this with exceptions. Finish closes the folders still open and
 * writes out the rest.
 */
#include "TNcduExport.h"

#include "JsonText.h"

#include <stdexcept>

namespace {

void AppendNumber(std::string& out, const char* key, long long value)
{
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(value);
}

// Kept apart from the signed version so that a device or inode number above the signed range is
// not written as negative. The leading comma means that another member must already stand in the
// object.
void AppendNumber(std::string& out, const char* key, unsigned long long value)
{
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(value);
}

} // namespace

TNcduExport::TNcduExport(std::ostream& out, std::string_view progName, std::string_view progVersion, int64_t timestamp)
    : FOut(out)
{
    FBuffer = "[1,2,{\"progname\":";
    AppendJsonString(FBuffer, progName);
    FBuffer += ",\"progver\":";
    AppendJsonString(FBuffer, progVersion);
    FBuffer += ",\"timestamp\":";
    FBuffer += std::to_string(timestamp);
    FBuffer += '}';
}

void TNcduExport::OpenFolder(std::string_view name, const TNcduExtra& extra)
{
    if (FFinished || (FDepth == 0 && FRootDone))
        throw std::logic_error("ncdu export: a folder after the end of the tree");
    WritePendingFolder(TNcduFolderEnd::Listed);
    // A root given as "/home/" is written as "/home", while "/" alone keeps its slash.
    if (FDepth == 0 && name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    FHasPending = true;
    FPendingName = name;
    FPendingExtra = extra;
    ++FDepth;
}

void TNcduExport::AddFile(std::string_view name, int64_t bytes, const TNcduExtra& extra)
{
    if (FDepth == 0)
        throw std::logic_error("ncdu export: a file outside every folder");
    WritePendingFolder(TNcduFolderEnd::Listed);
    FBuffer += ",\n{\"name\":";
    AppendJsonString(FBuffer, name);
    AppendNumber(FBuffer, "asize", static_cast<long long>(bytes));
    AppendExtra(extra);
    FBuffer += '}';
    FlushIfFull();
}

void TNcduExport::CloseFolder(TNcduFolderEnd end)
{
    if (FDepth == 0)
        throw std::logic_error("ncdu export: no folder to close");
    // `end` counts only for a folder without entries: the first child has already written the
    // opening as Listed, and this call then adds nothing.
    WritePendingFolder(end);
    FBuffer += ']';
    if (--FDepth == 0)
        FRootDone = true;
    FlushIfFull();
}

void TNcduExport::Finish()
{
    if (FFinished)
        return;
    while (FDepth > 0)
        CloseFolder();
    FBuffer += "]\n";
    FOut << FBuffer;
    FBuffer.clear();
    FOut.flush();
    FFinished = true;
}

void TNcduExport::WritePendingFolder(TNcduFolderEnd end)
{
    if (!FHasPending)
        return;
    FBuffer += ",\n[{\"name\":";
    AppendJsonString(FBuffer, FPendingName);
    AppendExtra(FPendingExtra);
    switch (end) {
    case TNcduFolderEnd::Listed:
        break;
    case TNcduFolderEnd::ReadError:
        FBuffer += ",\"read_error\":true";
        break;
    case TNcduFolderEnd::OtherFileSystem:
        FBuffer += ",\"excluded\":\"otherfs\"";
        break;
    case TNcduFolderEnd::KernelFileSystem:
        FBuffer += ",\"excluded\":\"kernfs\"";
        break;
    }
    FBuffer += '}';
    FHasPending = false;
}

void TNcduExport::AppendExtra(const TNcduExtra& extra)
{
    if (extra.DiskBytes)
        AppendNumber(FBuffer, "dsize", static_cast<long long>(*extra.DiskBytes));
    if (extra.Device)
        AppendNumber(FBuffer, "dev", static_cast<unsigned long long>(*extra.Device));
    if (extra.Inode)
        AppendNumber(FBuffer, "ino", static_cast<unsigned long long>(*extra.Inode));
    if (extra.Links) {
        AppendNumber(FBuffer, "nlink", static_cast<unsigned long long>(*extra.Links));
        if (*extra.Links > 1)
            FBuffer += ",\"hlnkc\":true";
    }
    if (extra.NotRegular)
        FBuffer += ",\"notreg\":true";
}

void TNcduExport::FlushIfFull()
{
    // Checked after whole entries, so the buffer can pass 65536 bytes by the length of the last
    // one.
    if (FBuffer.size() >= 64 * 1024) {
        FOut << FBuffer;
        FBuffer.clear();
    }
}
