#include "ChangeExport.h"

#include "TNcduExport.h"

#include <string>

namespace {

int64_t ExportSize(const TSizeChange& change)
{
    const uint64_t magnitude = change.Magnitude();
    return magnitude > INT64_MAX ? INT64_MAX : static_cast<int64_t>(magnitude);
}

std::string MarkedName(const TSizeChange& change)
{
    std::string name = change.Name;
    if (change.Depth == 0)
        return name;
    if (change.State == TSizeChange::Gone)
        name += GoneMark;
    else if (change.Delta() < 0)
        name += ShrunkMark;
    return name;
}

} // namespace

void WriteChangeExport(TNcduExport& ncdu, const std::vector<TSizeChange>& changes)
{
    for (const TSizeChange& change : changes) {
        // The folders of the entries before it that do not hold it are done.
        while (ncdu.Depth() > change.Depth)
            ncdu.CloseFolder();
        if (change.Folder) {
            ncdu.OpenFolder(MarkedName(change));
        } else {
            TNcduExtra extra;
            extra.DiskBytes = ExportSize(change); // the same figure whichever ncdu shows
            ncdu.AddFile(MarkedName(change), ExportSize(change), extra);
        }
    }
    ncdu.Finish();
}
