// The tree window's comparison with an ncdu export ("Jämför med export…"): the export read
// into a size tree on a thread of the window's own, then matched to the tree's nodes
// (ExportComparison.h) and shown in the status line, the tooltips and the treemap.
#include "Dirdelf/ExportComparison.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"
#include "DirdelfWindow/TTreeChangeWatch.h"
#include "DirdelfWindow/TTreeSizes.h"
#include "DirdelfWindow/TTreemapForm.h"
#include "ExportRead/NcduExportReader.h"
#include "ExportRead/TExportInput.h"
#include "Treemap/TSizeTreeSink.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QThreadPool>

#include <exception>
#include <stdexcept>

void TDirForm::DropComparison()
{
    if (!FComparison)
        return;
    FComparison.reset();
    if (Treemap)
        Treemap->SetComparison(nullptr);
    // The status line is written again once the change is done.
    QMetaObject::invokeMethod(this, Guarded(this, &TDirForm::UpdateStatusLine), Qt::QueuedConnection);
}

void TDirForm::JamforExportClick()
{
    if (FComparisonReading || Scanning() || !FScannedNames || !FTree->GetFirstNode())
        return;
    const QString chosen = TDialogs::ChooseExportFile(this);
    if (chosen.isEmpty())
        return;
    if (!FComparePool) {
        FComparePool = std::make_unique<QThreadPool>();
        FComparePool->setMaxThreadCount(1);
    }
    FComparisonReading = true;
    UpdateFileActions();
    const std::string file = chosen.toStdString();
    const TScanOptions options = FScanOptions;
    FComparePool->start([this, file, options, stop = FCompareStop] {
        auto before = std::make_shared<TSizeTree>();
        QString error;
        try {
            TExportFile input(file);
            TSizeTreeSink sink(*before);
            // A window that closes does not wait for the rest of a large export.
            ReadNcduExport(input, sink, options, [&stop] {
                if (stop->load())
                    throw std::runtime_error("the comparison was stopped");
            });
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
            before.reset();
        }
        // The window waits for this thread before it goes, so `this` is still there.
        QMetaObject::invokeMethod(
            this, [this, before, error] { Guarded(this, [&] { ComparisonRead(before, error); })(); },
            Qt::QueuedConnection);
    });
}

void TDirForm::ComparisonRead(std::shared_ptr<TSizeTree> before, const QString& error)
{
    FComparisonReading = false;
    UpdateFileActions();
    if (!before) {
        TDialogs::ShowError(this, QStringLiteral("Exporten kunde inte läsas: ") + error);
        return;
    }
    // The tree may have changed while the export was read: it is matched as it stands now.
    if (Scanning() || !FScannedNames || !FTree->GetFirstNode())
        return;
    FComparison =
        std::make_shared<const TExportComparison>(*before, *FTree, *FScannedNames, [this](const TTreeNode* node) {
            const TTreeSizes::TBelow below = FSizes->Below(node);
            return TExportComparison::TNodeSize{below.Bytes, below.Folder};
        });
    if (!FComparisonWatch)
        FComparisonWatch = std::make_unique<TTreeChangeWatch>(*FTree, Guarded(this, &TDirForm::DropComparison));
    if (Treemap)
        Treemap->SetComparison(FComparison);
    UpdateStatusLine();
}

std::string TDirForm::ChangeTextOf(const TTreeNode* node) const
{
    const TNodeChange* change = FComparison && node ? FComparison->ChangeOf(node) : nullptr;
    return change ? NodeChangeText(*change) : std::string();
}
