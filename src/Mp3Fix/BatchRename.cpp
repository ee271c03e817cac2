/*
 * Renames a batch of files in two stages, first planning and then applying. PlanBatch makes an
 * item for each distinct file, then compares the new names with each other and with what is on
 * disk, and writes the reason into Refusal where a rename must not happen. ApplyBatch takes that
 * plan, passes over the refused items and works out each name again before acting. The same
 * request should go to both, or the names will not agree.
 */
#include "Mp3Fix/BatchRename.h"

#include "Mp3Fix/FileRename.h"
#include "Mp3Fix/RenameLog.h"
#include "Mp3Fix/RenameOperation.h"
#include "MpegInfo/EInOutError.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TMPEGAudio.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace {

// A name in a folder, the folder known by its device and inode, so that two paths to one
// folder ("a/x.mp3", "./a/x.mp3", "b/../a/x.mp3") give one entry.
using TEntryKey = std::tuple<dev_t, ino_t, std::string>;

// A bare "x.mp3" has no folder part, and stat on an empty path fails, so the current folder stands
// in.
std::string FolderOf(const std::string& path)
{
    const std::string folder = ExtractFilePath(path);
    return folder.empty() ? "." : folder;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string JoinPaths(const std::vector<std::string>& paths)
{
    std::string joined;
    for (const std::string& path : paths)
        joined += (joined.empty() ? "" : ", ") + path;
    return joined;
}

} // namespace

std::vector<TBatchItem> PlanBatch(const std::vector<std::string>& files, const TRenameRequest& request)
{
    std::vector<TBatchItem> plan;
    std::set<TEntryKey> given;
    // Holds indices into plan, not pointers, because plan may move its items as it grows.
    std::map<TEntryKey, std::vector<std::size_t>> byTarget;
    for (const std::string& path : files) {
        TBatchItem item;
        item.Path = path;
        struct stat folder {};
        struct stat file {};
        // stat follows a link to the folder, so the key is the real folder's; lstat asks only
        // whether the name itself exists. If the first call fails the second is not made, so errno
        // belongs to the one that failed.
        if (::stat(FolderOf(path).c_str(), &folder) != 0 || ::lstat(path.c_str(), &file) != 0) {
            item.Refusal = std::strerror(errno);
            plan.push_back(std::move(item));
            continue;
        }
        // A file given twice is dropped without an item. Otherwise its two items would want the
        // same name and refuse each other.
        if (!given.insert({folder.st_dev, folder.st_ino, ExtractFileName(path)}).second)
            continue;
        if (!FileExists(path)) {
            item.Refusal = "not a regular file";
            plan.push_back(std::move(item));
            continue;
        }
        TMPEGAudio audio;
        item.NewName = ChooseRename(audio, path, request).NewName;
        item.NewPath = ExtractFilePath(path) + item.NewName;
        item.KeepsName = item.NewName == ExtractFileName(path);
        // A name refused here stays out of byTarget, so it does not count as a rival to other
        // files.
        if (!IsPlainName(item.NewName))
            item.Refusal = "the new name " + Quoted(item.NewName) +
                           " cannot be a file name (empty, \".\", \"..\", or holding \"/\")" +
                           (item.NewName.find('/') == std::string::npos ? "" : "; --portable replaces a \"/\"");
        else
            byTarget[{folder.st_dev, folder.st_ino, item.NewName}].push_back(plan.size());
        // byTarget was given plan.size() as this item's index, so nothing may be pushed between
        // that line and this one.
        plan.push_back(std::move(item));
    }

    // The second pass needs the complete plan, as a rival may come later in the list than the file
    // it clashes with.
    for (const auto& [target, items] : byTarget) {
        // A file that keeps its name holds it: every other file that would get it is refused.
        std::size_t keeper = items.size();
        // At most one file can be the keeper, since given lets each name in a folder through once.
        // The value items.size() means there is none.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (plan[items[i]].KeepsName)
                keeper = i;
        if (keeper < items.size()) {
            for (std::size_t i = 0; i < items.size(); ++i)
                if (i != keeper)
                    plan[items[i]].Refusal = "a file named " + Quoted(plan[items[i]].NewName) + " exists already";
            continue;
        }
        // With no keeper, nobody wins: if a.mp3 and b.mp3 would both become c.mp3, both are
        // refused, so the result does not depend on the order given.
        if (items.size() > 1) {
            for (const std::size_t i : items) {
                std::vector<std::string> others;
                for (const std::size_t j : items)
                    if (j != i)
                        others.push_back(plan[j].Path);
                plan[i].Refusal = "would get the name " + Quoted(plan[i].NewName) + ", as would " + JoinPaths(others);
            }
            continue;
        }
        // The disk is looked at as it is now, not as it will be after the batch. With a.mp3 to
        // b.mp3 and b.mp3 to c.mp3, the first is refused because b.mp3 still exists.
        TBatchItem& item = plan[items.front()];
        struct stat existing {};
        struct stat self {};
        // The same inode under the new name is the file itself on a file system that ignores
        // letter case ("a.mp3" to "A.mp3"); the rename then goes ahead.
        if (::lstat(item.NewPath.c_str(), &existing) == 0 &&
            !(::lstat(item.Path.c_str(), &self) == 0 && self.st_dev == existing.st_dev &&
              self.st_ino == existing.st_ino))
            item.Refusal = "a file named " + Quoted(item.NewName) + " exists already";
    }
    return plan;
}

// Returns true when nothing failed while applying; items the plan refused do not count. A failure
// on one file lets the batch go on, except when the log cannot be written.
bool ApplyBatch(const std::vector<TBatchItem>& plan, const TRenameRequest& request, TRenameLog* log,
                const std::string& logPath, TBatchListener& listener)
{
    bool ok = true;
    for (const TBatchItem& item : plan) {
        if (!item.Refusal.empty())
            continue;
        TMPEGAudio audio;
        // The clashes were checked for the planned name only, so a file that now yields another
        // name is left alone. Artist and title are taken from this fresh choice.
        const TRenameChoice choice = ChooseRename(audio, item.Path, request);
        if (choice.NewName != item.NewName) {
            listener.Failed(item.Path, "changed since it was read (its new name would now be " +
                                           Quoted(choice.NewName) + "); left as it is");
            ok = false;
            continue;
        }
        TApplyResult result;
        try {
            result = ApplyNewName(audio, item.Path, choice.Artist, choice.Title, item.NewName);
        } catch (const EInOutError& error) {
            listener.Failed("", error.what());
            ok = false;
            continue;
        }
        if (!result.Rename.Ok) {
            listener.Failed("", result.Rename.Error);
            ok = false;
            continue;
        }
        // Reported before the log and the tags are dealt with, so a file can be announced as
        // renamed and still bring a failure after it.
        listener.Renamed(item);
        // A null log means none is kept, and a file that keeps its name has no rename to record.
        // When an entry cannot be written the batch stops, so that no further rename goes
        // unrecorded.
        if (log && !item.KeepsName) {
            if (const std::string failure = log->AppendRename(item.Path, item.NewPath); !failure.empty()) {
                listener.Failed(logPath, failure + "; the files after it are left alone");
                return false;
            }
        }
        // The rename stands even if the tag could not be written; the failure only makes the
        // result false.
        if (const std::string failure = TagWriteFailure(result, item.Path); !failure.empty()) {
            listener.Failed("", failure);
            ok = false;
        }
    }
    return ok;
}
