#include "NcduTreeExport.h"

#include "TNcduExport.h"

#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TTreeObserver.h"
#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <vector>

namespace {

// The name in a file node's label: the size label in front of it is blanks, a number
// without blanks, then two blanks or " GB ".
std::string_view NameAfterSizeLabel(std::string_view label)
{
    std::size_t i = label.find_first_not_of(' ');
    i = label.find(' ', i == std::string_view::npos ? label.size() : i);
    if (i == std::string_view::npos)
        return {};
    label.remove_prefix(i);
    if (label.starts_with(" GB "))
        label.remove_prefix(4);
    else if (label.starts_with("  "))
        label.remove_prefix(2);
    return label;
}

// Glue to the scan, which hands its changes to a tree model: this observer of the model
// turns the nodes the scan adds, in the order it adds them, and the folders it finishes
// into export calls. A node's kind shows at the next change (a child of it: a folder;
// its own final label: an empty folder; anything else: a file). A file's label carries a
// rounded size, so its exact size is read again; a finished folder without children that
// cannot be opened counts as unlistable.
class TNcduObserver final : public TTreeObserver {
public:
    explicit TNcduObserver(TNcduExport& ncdu) : FExport(ncdu) {}

    void NodeAdded(TTreeNode* node) override
    {
        if (node->Parent() == nullptr) {
            FFolders.emplace_back(node->Text());
            FExport.OpenFolder(node->Text());
            return;
        }
        ResolvePending(node->Parent());
        FPending = node;
        FPendingLabel = node->Text();
    }

    void TextChanged(TTreeNode* node) override
    {
        ResolvePending(node);
        if (FFolders.empty())
            return;
        FExport.CloseFolder(node->ChildCount() == 0 && !Listable(FFolders.back()));
        FFolders.pop_back();
    }

private:
    // `next` is the parent of the node added next, or the folder that finishes.
    void ResolvePending(const TTreeNode* next)
    {
        if (FPending == nullptr)
            return;
        if (next == FPending) {
            FFolders.push_back(FFolders.back() + FPendingLabel + "/");
            FExport.OpenFolder(FPendingLabel);
        } else {
            const std::string name(NameAfterSizeLabel(FPendingLabel));
            struct stat st {};
            const int64_t bytes = ::stat((FFolders.back() + name).c_str(), &st) == 0 ? st.st_size : 0;
            FExport.AddFile(name, bytes);
        }
        FPending = nullptr;
    }

    static bool Listable(const std::string& folder)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return false;
        ::closedir(dir);
        return true;
    }

    TNcduExport& FExport;
    std::vector<std::string> FFolders; // paths of the open folders, ending in "/"
    const TTreeNode* FPending = nullptr;
    std::string FPendingLabel;
};

} // namespace

int WriteNcduTree(const std::string& path, const std::optional<std::string>& output)
{
    std::ofstream file;
    if (output) {
        file.open(*output, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "kvastra-cli: tree: " << *output << ": " << std::strerror(errno) << '\n';
            return 1;
        }
    }
    std::ostream& out = output ? static_cast<std::ostream&>(file) : std::cout;
    TNcduExport ncdu(out, "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
    TNcduObserver observer(ncdu);
    TTreeModel tree;
    tree.AddObserver(&observer);
    {
        TSpinThread scan(path, tree);
        QObject::connect(&scan, &QThread::finished, QCoreApplication::instance(), &QCoreApplication::quit,
                         Qt::QueuedConnection);
        scan.start();
        QCoreApplication::exec();
    }
    tree.RemoveObserver(&observer);
    ncdu.Finish();
    if (output)
        file.close();
    if (!out) {
        std::cerr << "kvastra-cli: tree: " << output.value_or("standard output") << ": cannot write the export\n";
        return 1;
    }
    return 0;
}
