#include "Dirdelf/TreeCommands.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TextHelpers.h"

#include <string>

namespace {

// What the cut at the first blank leaves in front of the name from a gibibyte size text:
// its ending without the blank before it ("GB ").
constexpr std::string_view GigabyteUnit = SizeTextGigabyteEnd.substr(1);

} // namespace

void AlfabetiseraTree(TTreeModel& tree)
{
    TAlfabetiseraSteps(tree).RunUntil(std::chrono::steady_clock::time_point::max());
}

TAlfabetiseraSteps::TAlfabetiseraSteps(TTreeModel& tree)
    : FTree(tree)
    , FCount(tree.Count())
{
}

bool TAlfabetiseraSteps::RunUntil(std::chrono::steady_clock::time_point deadline)
{
    for (; FNext < FCount; ++FNext) {
        if (FNext % 256 == 0 && FNext > 0 && std::chrono::steady_clock::now() >= deadline)
            return false;
        TTreeNode* node = FTree.GetNodeFromIndex(FNext);
        const TNodeText text = node->Text();
        // The command's own rule, not a reading of the size text's form: the trimmed
        // label loses what comes before its first blank and that blank, then a leading
        // gibibyte unit. A mebibyte size text so leaves its last blank before the name.
        std::string_view rest = TrimControls(text);
        const size_t blank = rest.find(' ');
        if (blank != std::string_view::npos)
            rest.remove_prefix(blank + 1);
        rest = FirstChars(rest, 255);
        if (rest.starts_with(GigabyteUnit))
            rest.remove_prefix(GigabyteUnit.size());
        if (rest != text.View())
            FTree.SetText(node, rest);
    }
    if (!FSort)
        FSort.emplace(FTree);
    if (!FSort->Prepare(deadline))
        return false;
    FSort->Finish();
    return true;
}

void DeleteMp3Nodes(TTreeModel& tree)
{
    // Count is read anew at each pass, since a deletion shrinks it.
    for (int index = 0; index < tree.Count();) {
        TTreeNode* node = tree.GetNodeFromIndex(index);
        const TNodeText text = node->Text();
        if (EndsWithMp3(TrimControls(text)))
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
