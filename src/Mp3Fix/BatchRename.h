#pragma once
#include "Mp3Fix/RenameChoice.h"

#include <string>
#include <vector>

class TRenameLog;

// The rename of many files at once, each as the rename dialog renames one (ChooseRename, then
// ApplyNewName), planned as a whole first so that no file is renamed onto a name that another
// file of the batch gets or that exists already.

// One file of a batch as planned.
struct TBatchItem {
    std::string Path;       // as given
    std::string NewName;    // the name the file gets
    std::string NewPath;    // the folder part of Path followed by NewName
    bool KeepsName = false; // NewName is the old name: the tag is written, nothing renamed
    std::string Refusal;    // why the file is left alone; empty when it goes ahead
};

// Reads each file and works out its new name, then refuses by name each file that is no
// regular file, whose new name cannot be a file name, that would get the same name in the
// same folder as another file of the batch (all of them are refused: none has a better
// claim), or whose new name is taken by a file that exists. A file given twice (under any
// path to the same folder) is planned once. Nothing is changed on the disk.
std::vector<TBatchItem> PlanBatch(const std::vector<std::string>& files, const TRenameRequest& request);

// What ApplyBatch tells as it goes.
class TBatchListener {
public:
    virtual ~TBatchListener() = default;
    // The file has its new name (and its tag).
    virtual void Renamed(const TBatchItem& item) = 0;
    // Something went wrong with `file` (empty when `why` names its files itself, as the
    // messages of RenameInFolder and TagWriteFailure do).
    virtual void Failed(const std::string& file, const std::string& why) = 0;
};

// Renames the planned files that are not refused, in order. Each file is read again first and
// left alone when its new name is no longer the planned one (its tag changed meanwhile). With
// a log, each done rename is logged before the next file is touched; when it cannot be
// logged the batch stops there, the unlogged rename named.
// True when every file went through without a failure.
bool ApplyBatch(const std::vector<TBatchItem>& plan, const TRenameRequest& request, TRenameLog* log,
                const std::string& logPath, TBatchListener& listener);
