#include "SpinThread/TSpinThread.h"

#include "Dirdelf/TTreeModel.h"
#include "SpinThread/SizeLabel.h"
#include "SpinThread/TStepServer.h"

#include <QCollatorSortKey>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void*)
{
    static const TTextCollator collator(Qt::CaseInsensitive);
    return -collator.Compare(a->Text(), b->Text());
}

TSpinThread::TSpinThread(std::string path, TTreeModel& tree, QObject* parent)
    : QThread(parent)
    , FPath(std::move(path))
    , FTreeView(tree)
    , FHandOff(TStepServer::Instance())
{
    FTreeView.AddObserver(this);
}

TSpinThread::~TSpinThread()
{
    Stop();
    FTreeView.RemoveObserver(this);
}

void TSpinThread::Stop()
{
    requestInterruption();
    FHandOff.Cancel();
    wait();
}

namespace {
template <void (*Step)(TSpinThread*)> void Trampoline(void* self)
{
    Step(static_cast<TSpinThread*>(self));
}
} // namespace

template <void (*Step)(TSpinThread*)> void TSpinThread::RunStep()
{
    FHandOff.Synchronize(&Trampoline<Step>, this);
}

void TSpinThread::run()
{
    try {
        RunStep<&TSpinThread::AddRootNode>();
        ScanFolder(AT_FDCWD, FPath.c_str());
    } catch (...) {
        // An error ends the scan quietly; the end notification still follows.
    }
}

bool TSpinThread::IsAncestor(dev_t device, ino_t inode) const
{
    for (const auto& [d, i] : FAncestors)
        if (d == device && i == inode)
            return true;
    return false;
}

int64_t TSpinThread::ScanFolder(int parentFd, const char* folderName)
{
    int64_t total = 0;
    const int folderFd = openat(parentFd, folderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(folderFd >= 0 ? fdopendir(folderFd) : nullptr, &closedir);
    if (folderFd >= 0 && !dir)
        close(folderFd);
    struct stat self {};
    // A folder that cannot be listed counts as empty; so does a folder link back into
    // the current walk, which would otherwise never end.
    if (!dir || fstat(dirfd(dir.get()), &self) != 0 || IsAncestor(self.st_dev, self.st_ino)) {
        dir.reset();
        FPendingText = SizeLabel(0);
        RunStep<&TSpinThread::FinishFolder>();
        return 0;
    }
    FAncestors.emplace_back(self.st_dev, self.st_ino);
    const int fd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (isInterruptionRequested()) {
            FAncestors.pop_back();
            return total;
        }
        const char* name = entry->d_name;
        bool isFolder = false;
        int64_t size = 0;
        struct stat st {};
        switch (entry->d_type) {
        case DT_DIR:
            isFolder = true;
            break;
        case DT_REG:
            if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                size = st.st_size;
            break;
        default:
            // Links are followed: a link to a folder is walked like a folder. A link that
            // leads nowhere, a FIFO, a socket or a device is a file of 0 bytes.
            if (fstatat(fd, name, &st, 0) == 0) {
                isFolder = S_ISDIR(st.st_mode);
                if (S_ISREG(st.st_mode))
                    size = st.st_size;
            }
            break;
        }
        if (isFolder) {
            if (name[0] == '.')
                continue; // ".", ".." and every folder whose name begins with a dot
            FPendingText = name;
            FPendingIsFolder = true;
            RunStep<&TSpinThread::AddPendingNode>();
            total += ScanFolder(fd, name);
            if (isInterruptionRequested())
                break;
        } else {
            FPendingText = SizeLabel(size);
            FPendingText += name;
            FPendingIsFolder = false;
            RunStep<&TSpinThread::AddPendingNode>();
            total += size;
        }
    }
    FAncestors.pop_back();
    if (isInterruptionRequested())
        return total;
    dir.reset();
    FPendingText = SizeLabel(total);
    RunStep<&TSpinThread::FinishFolder>();
    return total;
}

// ---- Steps: main thread, while the scan thread waits ----

void TSpinThread::AddRootNode(TSpinThread* self)
{
    TTreeNode* root = self->FTreeView.Add(self->FPath);
    root->SetFlag(TTreeNode::FlagScanOpen, true);
    self->FOpenFolders.push_back(root);
}

void TSpinThread::AddPendingNode(TSpinThread* self)
{
    TTreeNode* parent = self->FOpenFolders.back();
    TTreeNode* node = parent ? self->FTreeView.AddChild(parent, self->FPendingText) : nullptr;
    if (self->FPendingIsFolder) {
        if (node)
            node->SetFlag(TTreeNode::FlagScanOpen, true);
        self->FOpenFolders.push_back(node);
    }
}

void TSpinThread::FinishFolder(TSpinThread* self)
{
    TTreeNode* node = self->FOpenFolders.back();
    self->FOpenFolders.pop_back();
    if (!node)
        return;
    node->SetFlag(TTreeNode::FlagScanOpen, false);
    TTreeModel& tree = self->FTreeView;
    std::string label = std::move(self->FPendingText);
    label += node->Text();
    tree.SetText(node, label);
    // The same order as CustomSort with CompareSizeLabels, through sort keys: one ICU
    // call per child instead of one per comparison.
    const uint32_t count = node->ChildCount();
    if (count < 2)
        return;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        keys.push_back(self->FCollator.SortKey(node->Child(i)->Text()));
    tree.SortChildren(node, [&](const TTreeNode* a, const TTreeNode* b) {
        return keys[a->Row()].compare(keys[b->Row()]) > 0;
    });
}

void TSpinThread::NodeRemoving(TTreeNode* node)
{
    // Only a subtree that holds an open folder matters; open folders carry a flag, and
    // an open folder's ancestors are open too, so the flag on `node` tells.
    if (!node->HasFlag(TTreeNode::FlagScanOpen))
        return;
    for (TTreeNode*& open : FOpenFolders)
        if (open && TTreeModel::IsInSubtree(open, node))
            open = nullptr;
}
