// The tree window's MP3 commands: "+ ID3 tag" and "Justera MP3-namn".
#include "Dirdelf/Id3Annotation.h"
#include "Dirdelf/NodePath.h"
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"
#include "Mp3FixWindow/TMp3.h"
#include "WindowKit/OpenErrorBox.h"
#include "WindowKit/TBusyCursor.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

void TDirForm::spinID3tagClick()
{
    if (RefusedForFileTree())
        return;
    TBusyCursor busy;
    TPromptOwner prompts(this);
    AnnotateId3Tags(*FTree);
}

void TDirForm::MP3fixClick()
{
    if (RefusedForFileTree())
        return;
    const TTreeNode* selected = FTree->Selected();
    if (!selected) {
        TDialogs::ShowError(this, QStringLiteral("Ingen nod är markerad: markera först i trädet "
                                                 "den MP3-fil som ska få nytt namn."));
        return;
    }
    // The dialog belongs to this window and lives until it is destroyed; closing only hides it.
    auto* dialog = new TMp3(this);
    connect(dialog, &TMp3::FileRenamed, this,
            Guarded(this, [this](const std::string& oldPath, const std::string& newName) {
                if (TTreeNode* node = RelabelRenamedNode(*FTree, oldPath, newName); node && FScannedNames)
                    FScannedNames->Renamed(node, newName);
            }));
    dialog->LoadFile(NodePath(selected));
}
