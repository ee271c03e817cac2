// The tree window's plain commands: each hands its work to the tree model.
#include "WindowKit/TBusyCursor.h"
#include "WindowKit/TDialogs.h"
#include "DirdelfWindow/TDirForm.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"

void TDirForm::XpandClick()
{
    TBusyCursor busy;
    FTree->FullExpand();
}

void TDirForm::SaveTxtClick()
{
    // Scan steps may run while the dialog is open; the file holds the tree as it is when
    // the dialog closes.
    const QString fileName = TDialogs::ChooseSaveFile(this);
    if (fileName.isEmpty())
        return;
    TBusyCursor busy;
    FTree->SaveToFile(fileName.toStdString());
}

void TDirForm::Alfabetisera1Click()
{
    TBusyCursor busy;
    AlfabetiseraTree(*FTree);
}

void TDirForm::mp31Click()
{
    TBusyCursor busy;
    DeleteMp3Nodes(*FTree);
    RefreshTreemap();
}

void TDirForm::dennanod1Click()
{
    DeleteSelectedNode(*FTree);
    RefreshTreemap();
}
