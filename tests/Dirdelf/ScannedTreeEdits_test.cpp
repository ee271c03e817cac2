#include "TreeLines.h"

#include "Dirdelf/ScannedTreeEdits.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/LocaleSettings.h"
#include "Scan/TScanRecording.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t MiB = 1048576;

// A scan with the orders that are easy to get wrong: equal size texts decided by the
// names (letter case, digits), the gibibyte form above the mebibyte form, folders ordered
// by their totals among files, and a chain of folders deeper than any stack of calls.
TScanRecording MakeScan()
{
    TScanRecording scan;
    scan.Root("/r/", {});
    for (const char* name : {"b", "B", "a", "10", "9", "Zeta", "zeta"})
        scan.File(name, 2 * MiB, {});
    scan.File("huge", int64_t{3} << 30, {});
    scan.File("tiny", 0, {});
    scan.Folder("sub", {});
    scan.File("x", 5 * MiB, {});
    scan.File("y", 7 * MiB, {});
    scan.FinishFolder(12 * MiB, 0);
    scan.Folder("empty", {});
    scan.FinishFolder(0, 0);
    for (int i = 0; i < 3000; ++i)
        scan.Folder("deep", {});
    scan.File("leaf", MiB, {});
    scan.File("leaf0", MiB, {});
    for (int i = 0; i < 3000; ++i)
        scan.FinishFolder(2 * MiB, 0);
    scan.FinishFolder((int64_t{3} << 30) + 28 * MiB, 0);
    return scan;
}

} // namespace

// A scan ordered ahead and put in without sorting gives the tree the applier's own sort
// gives.
TEST(ScannedTreeEdits, AScanOrderedAheadNeedsNoSort)
{
    SetLocaleSettings(TLocaleSettings{});
    const TScanRecording scan = MakeScan();
    ASSERT_TRUE(scan.Whole());
    TTreeModel sorted;
    {
        TTreeApplier applier(sorted);
        scan.Replay(applier);
    }
    TScanRecording ahead = MakeScan();
    OrderScanAhead(ahead);
    EXPECT_EQ(ahead.ChangeCount(), scan.ChangeCount());
    TTreeModel inOrder;
    {
        TTreeApplier applier(inOrder);
        applier.SetChildrenInOrder(true);
        ahead.Replay(applier);
    }
    EXPECT_EQ(TreeLines(inOrder), TreeLines(sorted));
    // And the order is not the listing's: the sort had work to do.
    TTreeModel unsorted;
    {
        TTreeApplier applier(unsorted);
        applier.SetChildrenInOrder(true);
        scan.Replay(applier);
    }
    EXPECT_NE(TreeLines(unsorted), TreeLines(sorted));
}
