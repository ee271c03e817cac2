// The tree window's plain commands: each hands its work to the tree model.
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "DirdelfWindow/TDirForm.h"
#include "SpinThread/TSpinThread.h"
#include "WindowKit/TBusyCursor.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QTimer>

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
    if (CommandRunning())
        return;
    // The scan's changes, or a new scan's going in, may not come between two slices:
    // while either runs, in one go.
    const bool scanning = (FScanThread && !FScanThread->isFinished()) || Grafting();
    if (FTree->Count() < SlicedCommandNodes || scanning) {
        TBusyCursor busy;
        AlfabetiseraTree(*FTree);
        return;
    }
    // Nothing else may change the tree between two slices: the window (with its rename
    // dialogs) takes no input until the command is done.
    FCommandCursor = std::make_unique<TBusyCursor>();
    FAlfabetisera = std::make_unique<TAlfabetiseraSteps>(*FTree);
    setEnabled(false);
    AlfabetiseraSlice();
}

void TDirForm::AlfabetiseraSlice()
{
    bool done = true;
    try {
        done = FAlfabetisera->RunUntil(std::chrono::steady_clock::now() + CommandSlice);
    } catch (...) {
        EndSlicedCommand();
        throw;
    }
    if (done)
        EndSlicedCommand();
    else
        QTimer::singleShot(0, this, Guarded(this, &TDirForm::AlfabetiseraSlice));
}

void TDirForm::EndSlicedCommand()
{
    FAlfabetisera.reset();
    FCommandCursor.reset();
    setEnabled(true);
}

void TDirForm::mp31Click()
{
    TBusyCursor busy;
    DeleteMp3Nodes(*FTree);
    RefreshTreemap();
    UpdateStatusLine(); // the selected folder may hold less now
}

void TDirForm::dennanod1Click()
{
    DeleteSelectedNode(*FTree);
    RefreshTreemap();
    UpdateStatusLine(); // the selection went with the node
}
