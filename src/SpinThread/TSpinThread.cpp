#include "SpinThread/TSpinThread.h"

#include "SpinThread/TScanSink.h"
#include "SpinThread/TTreeApplier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>

namespace {

// One entry of a getdents64 listing, as the kernel writes it.
struct TDirEntry {
    uint64_t Inode;
    int64_t Offset;
    unsigned short Length;
    unsigned char Type;
    char Name[1];
};

// Smallest room left for one getdents64 call; a folder's entries grow its buffer past it.
constexpr size_t EntryBatchBytes = 64 * 1024;

struct TFd {
    int Fd;
    ~TFd()
    {
        if (Fd >= 0)
            close(Fd);
    }
};

// The size of the file `name` in `folderFd`, and whether it is a folder: `follow` through
// a link. An entry that cannot be stat-ed is a file of 0 bytes.
bool StatEntry(int folderFd, const char* name, bool follow, int64_t& size)
{
    struct statx st;
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(folderFd, name, flags, STATX_TYPE | STATX_SIZE, &st) != 0)
        return false;
    if (S_ISDIR(st.stx_mode))
        return true;
    if (S_ISREG(st.stx_mode) && (st.stx_mask & STATX_SIZE))
        size = static_cast<int64_t>(st.stx_size);
    return false;
}

} // namespace

TSpinThread::TSpinThread(std::string path, TTreeModel& tree, QObject* parent)
    : TSpinThread(std::move(path), std::make_unique<TTreeApplier>(tree), nullptr, parent)
{
}

TSpinThread::TSpinThread(std::string path, TScanSink& sink, QObject* parent)
    : TSpinThread(std::move(path), nullptr, &sink, parent)
{
}

TSpinThread::TSpinThread(std::string path, std::unique_ptr<TTreeApplier> applier, TScanSink* sink,
                         QObject* parent)
    : QThread(parent)
    , FPath(std::move(path))
    , FTreeApplier(std::move(applier))
    , FSink(sink ? *sink : *FTreeApplier)
    , FQueue(
          [](void* self) {
              QMetaObject::invokeMethod(static_cast<TSpinThread*>(self), &TSpinThread::ServeChanges,
                                        Qt::QueuedConnection);
          },
          this)
{
}

TSpinThread::~TSpinThread()
{
    Stop();
}

void TSpinThread::RequestStop()
{
    FQueue.Cancel();
}

void TSpinThread::Stop()
{
    RequestStop();
    wait();
}

void TSpinThread::ServeChanges()
{
    FQueue.Serve(FSink);
}

void TSpinThread::run()
{
    FAncestors.clear();
    try {
        FQueue.PushRoot(FPath);
        ScanFolder(AT_FDCWD, FPath.c_str(), 0);
    } catch (const TScanQueue::TCancelled&) {
        // Stopped, or a change failed: the end notification still follows.
    } catch (...) {
        // An error of the walk ends the scan; the end notification still follows.
        FWalkError = std::current_exception();
    }
    FQueue.Close();
}

std::exception_ptr TSpinThread::Error() const
{
    return FQueue.Error() ? FQueue.Error() : FWalkError;
}

bool TSpinThread::IsAncestor(dev_t device, ino_t inode) const
{
    for (const auto& [d, i] : FAncestors)
        if (d == device && i == inode)
            return true;
    return false;
}

int64_t TSpinThread::ScanFolder(int parentFd, const char* folderName, size_t depth)
{
    FQueue.Boundary();
    const TFd folder{openat(parentFd, folderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat self {};
    // A folder that cannot be listed counts as empty; so does a folder link back into the
    // current walk, which would otherwise never end.
    if (folder.Fd < 0 || fstat(folder.Fd, &self) != 0 || IsAncestor(self.st_dev, self.st_ino)) {
        FQueue.PushFinish(0, true);
        return 0;
    }

    // The whole listing first, in large batches; the walk goes down afterwards.
    if (FEntryBuffers.size() <= depth)
        FEntryBuffers.resize(depth + 1);
    std::vector<char>& entries = FEntryBuffers[depth];
    size_t used = 0;
    for (;;) {
        if (entries.size() - used < EntryBatchBytes)
            entries.resize(std::max(entries.size() * 2, used + EntryBatchBytes));
        FQueue.Boundary();
        const long n = syscall(SYS_getdents64, folder.Fd, entries.data() + used, entries.size() - used);
        if (n <= 0)
            break; // the end, or a listing that fails midway: what was listed counts
        used += static_cast<size_t>(n);
    }

    // Deeper levels may grow FEntryBuffers, which moves the vectors but not their bytes.
    const char* const listing = entries.data();
    FAncestors.emplace_back(self.st_dev, self.st_ino);
    int64_t total = 0;
    for (size_t at = 0; at < used;) {
        const auto* entry = reinterpret_cast<const TDirEntry*>(listing + at);
        at += entry->Length;
        const char* name = entry->Name;
        int64_t size = 0;
        bool isFolder = false;
        switch (entry->Type) {
        case DT_DIR:
            isFolder = true;
            break;
        case DT_REG:
            StatEntry(folder.Fd, name, false, size);
            break;
        case DT_FIFO:
        case DT_CHR:
        case DT_BLK:
        case DT_SOCK:
            break; // no file: 0 bytes
        default:
            // A link (followed) or a file system that does not tell the type.
            isFolder = StatEntry(folder.Fd, name, true, size);
            break;
        }
        if (isFolder) {
            if (name[0] == '.')
                continue; // ".", ".." and every folder whose name begins with a dot
            FQueue.PushFolder(name);
            total = AddSizes(total, ScanFolder(folder.Fd, name, depth + 1));
        } else {
            FQueue.PushFile(name, size);
            total = AddSizes(total, size);
        }
    }
    FAncestors.pop_back();
    FQueue.PushFinish(total, false);
    return total;
}
