#include "Dirdelf/TreeCommands.h"

#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TextHelpers.h"

#include <string>

void AlfabetiseraTree(TTreeModel& tree)
{
    const int count = tree.Count();
    for (int index = 0; index < count; ++index) {
        TTreeNode* node = tree.GetNodeFromIndex(index);
        std::string_view rest = TrimControls(node->Text());
        const size_t blank = rest.find(' ');
        if (blank != std::string_view::npos)
            rest.remove_prefix(blank + 1);
        rest = FirstChars(rest, 255);
        if (rest.starts_with("GB "))
            rest.remove_prefix(3);
        if (rest != node->Text())
            tree.SetText(node, rest);
    }
    tree.AlphaSort();
}

void DeleteMp3Nodes(TTreeModel& tree)
{
    for (int index = 0; index < tree.Count();) {
        TTreeNode* node = tree.GetNodeFromIndex(index);
        if (EndsWithMp3(TrimControls(node->Text())))
            tree.Delete(node); // the same index now names the node after its subtree
        else
            ++index;
    }
}

void DeleteSelectedNode(TTreeModel& tree)
{
    TTreeNode* selected = tree.Selected();
    if (!selected)
        return;
    tree.Delete(selected);
    tree.SetSelected(nullptr);
}
