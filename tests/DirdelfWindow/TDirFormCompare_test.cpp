/*
 * Tests how a scanned tree is compared with an earlier export of the same folder. The fixture
 * writes files, exports them with the command-line tool and only then changes them, so a fresh
 * scan differs from the export by known amounts. Compare feeds the export to a window through its
 * menu action and runs the event loop until reading ends. The tests then check the change texts,
 * the treemap colours, failed reads, closing during a read, and a tree that itself came from an
 * export.
 */
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Dirdelf/ExportComparison.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "DirdelfWindow/TTreemapForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder exported with kvastra-cli, then changed: a file grown, one shrunk, one added,
// one removed; one file and a folder stay as they were.
class CompareTest : public TWindowTest {
protected:
    void SetUp() override
    {
        // The order matters: the export must be written before the files change, or the comparison
        // would find no differences. Sizes are chosen so each change gives a distinct text, except
        // that growth and shrinkage are both 200000 bytes and cancel out in the top folder's
        // total.
        TWindowTest::SetUp();
        MakeFile(Root() / "grown.bin", 200000);
        MakeFile(Root() / "shrunk.bin", 300000);
        MakeFile(Root() / "same.txt", 1000);
        MakeFile(Root() / "removed.bin", 50000);
        MakeFile(Root() / "sub/a", 1000);
        ExportFile = exports.path().toStdString() + "/before.json";
        QProcess cli;
        cli.start(KVASTRA_CLI, {"tree", dir.path(), "--format", "ncdu", "-o", QString::fromStdString(ExportFile)});
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs against a missing export.
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        fs::resize_file(Root() / "grown.bin", 400000);
        fs::resize_file(Root() / "shrunk.bin", 100000);
        MakeFile(Root() / "added.bin", 60000);
        fs::remove(Root() / "removed.bin");
    }

    // Chooses `file` in the export chooser and waits for the comparison to be read.
    static void Compare(TDirForm& form, TDialogAnswers& answers, const std::string& file)
    {
        answers.ExportFile = QString::fromStdString(file);
        // A failed assertion only leaves this helper, not the calling test, so callers check the
        // outcome themselves through Comparison() or the collected errors.
        ASSERT_TRUE(form.JamforExport->isEnabled());
        form.JamforExport->trigger();
        QElapsedTimer timer;
        timer.start();
        // The result arrives through the event loop, so events must be processed while waiting.
        // After 60 seconds the loop gives up without reporting a failure.
        while (form.ComparisonReading() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }

    static TTreeNode* NodeNamed(TDirForm& form, const std::string& path)
    {
        // Paths must match exactly as scanned: the top folder ends in a slash, while a folder
        // below it, such as "sub", does not. Without a match the result is null.
        for (TTreeNode* node = form.Tree().GetFirstNode(); node; node = form.Tree().GetNext(node))
            if (form.ScannedPathOf(node) == path)
                return node;
        return nullptr;
    }

    // Kept apart from the scanned folder, so the export files never show up as added entries.
    QTemporaryDir exports;
    std::string ExportFile;
};

bool WaitPicture(TTreemapForm& treemap)
{
    QElapsedTimer timer;
    timer.start();
    while ((treemap.LayoutPending() || treemap.Tiles().empty()) && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    // Reports only that the layout has ended; a wait that ran out with the layout still pending
    // gives false.
    return !treemap.LayoutPending();
}

// The tile of `node` (not a folder's own area), or none.
const TTile* TileOf(const TTreemapForm& treemap, const TTreeNode* node)
{
    // A tile is matched by asking the treemap which node lies at its centre. The returned pointer
    // refers into the treemap's own tile list, so it holds only while that list is unchanged.
    for (const TTile& tile : treemap.Tiles()) {
        const QPoint centre(int(tile.Rect.X + tile.Rect.W / 2), int(tile.Rect.Y + tile.Rect.H / 2));
        if (!tile.OwnArea && treemap.NodeAt(centre) == node)
            return &tile;
    }
    return nullptr;
}

// A pixel near the tile's lower left corner, inside any outline and where no name is.
QRgb InnerPixel(const TTreemapForm& treemap, const TTile& tile)
{
    return treemap.ShownImage().pixel(int(tile.Rect.X + 5), int(tile.Rect.Y + tile.Rect.H - 5));
}

TEST_F(CompareTest, EachNodeShowsItsChangeInTheStatusLineAndTooltip)
{
    TDirForm form;
    EXPECT_FALSE(form.JamforExport->isEnabled()); // nothing scanned yet
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    Compare(form, answers, ExportFile);
    ASSERT_TRUE(answers.Errors.isEmpty()) << answers.Errors.join("\n").toStdString();
    ASSERT_NE(form.Comparison(), nullptr);

    const std::string root = RootPath();
    // Sizes are divided by 1024: 200000 bytes give 195.31 KB. The top folder sums +200000,
    // -200000, +60000 for the added file and -50000 for the removed one, which is +10000 bytes or
    // 9.77 KB.
    const std::map<std::string, std::string> expected = {
        {root, "+9.77 KB sedan exporten, 1 post borta"}, // removed.bin
        {root + "grown.bin", "+195.31 KB sedan exporten"},
        {root + "shrunk.bin", "-195.31 KB sedan exporten"},
        {root + "added.bin", "ny sedan exporten"},
        {root + "same.txt", "oförändrad"},
        {root + "sub", "oförändrad"},
        {root + "sub/a", "oförändrad"},
    };
    // Comparing whole maps also checks the set of nodes: an extra node, such as one for
    // removed.bin, would fail just as a wrong text would.
    std::map<std::string, std::string> texts, tips;
    for (TTreeNode* node = form.Tree().GetFirstNode(); node; node = form.Tree().GetNext(node)) {
        texts[form.ScannedPathOf(node)] = form.ChangeTextOf(node);
        tips[form.ScannedPathOf(node)] =
            form.ItemModel().data(form.ItemModel().IndexOf(node), Qt::ToolTipRole).toString().toStdString();
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(tips, expected);

    form.Tree().SetSelected(NodeNamed(form, root + "grown.bin"));
    EXPECT_TRUE(form.StatusLine->text().endsWith(QStringLiteral(" | +195.31 KB sedan exporten")))
        << form.StatusLine->text().toStdString();
    EXPECT_TRUE(form.StatusLine->text().startsWith(QString::fromStdString(root + "grown.bin | ")));

    // A node removed: the sizes no longer hold, and the comparison goes.
    form.Tree().SetSelected(NodeNamed(form, root + "same.txt"));
    form.dennanod1Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Comparison(), nullptr);
    EXPECT_FALSE(form.StatusLine->text().contains(QStringLiteral("sedan exporten")));
    EXPECT_EQ(form.ChangeTextOf(NodeNamed(form, root + "grown.bin")), "");
}

TEST_F(CompareTest, TreemapColoursGrownRedShrunkBlueAndOutlinesNew)
{
    TDirForm form;
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    form.Tradkarta->trigger();
    TTreemapForm& treemap = *form.Treemap;
    ASSERT_TRUE(WaitPicture(treemap));
    EXPECT_FALSE(treemap.ChangeColouring->isEnabled()); // no comparison yet

    Compare(form, answers, ExportFile);
    ASSERT_TRUE(treemap.ChangeColouring->isEnabled());
    const TTile* grown = TileOf(treemap, NodeNamed(form, RootPath() + "grown.bin"));
    const TTile* shrunk = TileOf(treemap, NodeNamed(form, RootPath() + "shrunk.bin"));
    const TTile* added = TileOf(treemap, NodeNamed(form, RootPath() + "added.bin"));
    ASSERT_TRUE(grown && shrunk && added);
    // Sampled before the colouring is switched on, as the reference for both the change to red and
    // the return to the original shade at the end.
    const QRgb shadedGrown = InnerPixel(treemap, *grown);
    treemap.ChangeColouring->setChecked(true);

    const QRgb red = InnerPixel(treemap, *grown);
    EXPECT_NE(red, shadedGrown);
    // The margin of 40 tests which channel dominates without fixing an exact shade.
    EXPECT_GT(qRed(red), qGreen(red) + 40);
    EXPECT_GT(qRed(red), qBlue(red) + 40);
    const QRgb blue = InnerPixel(treemap, *shrunk);
    EXPECT_GT(qBlue(blue), qRed(blue) + 40);
    EXPECT_GT(qBlue(blue), qGreen(blue) + 40);
    // A new tile: red inside, its edge in the outline's yellow.
    const QRgb edge = treemap.ShownImage().pixel(int(added->Rect.X + 1), int(added->Rect.Y + added->Rect.H / 2));
    EXPECT_GT(qRed(edge), 200);
    EXPECT_GT(qGreen(edge), 180);
    EXPECT_LT(qBlue(edge), 80);

    treemap.ChangeColouring->setChecked(false);
    EXPECT_EQ(InnerPixel(treemap, *grown), shadedGrown);
}

TEST_F(CompareTest, AnUnreadableExportIsNamedAndTheComparisonStays)
{
    TDirForm form;
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    Compare(form, answers, ExportFile);
    // The address is kept to show later that failed reads leave this same object in place, rather
    // than an equal one read anew.
    const TExportComparison* shown = form.Comparison();
    ASSERT_NE(shown, nullptr);
    const int nodes = form.Tree().Count();

    const std::string broken = exports.path().toStdString() + "/broken.json";
    // The JSON breaks off right after "asize":, before any value, so the file opens but cannot be
    // parsed to its end.
    std::ofstream(broken) << R"([1,2,{"progname":"x"},[{"name":"/r"},{"name":"a","asize":)";
    for (const std::string& file : {broken, exports.path().toStdString() + "/missing.json"}) {
        // Cleared for each file, so that the count of one below covers this attempt alone.
        answers.Errors.clear();
        Compare(form, answers, file);
        ASSERT_EQ(answers.Errors.size(), 1) << file;
        EXPECT_TRUE(answers.Errors[0].startsWith(QStringLiteral("Exporten kunde inte läsas: ")));
        EXPECT_TRUE(answers.Errors[0].contains(QString::fromStdString(file))) << answers.Errors[0].toStdString();
        // Only the broken file has a position to report; the missing one fails before any byte is
        // read.
        if (file == broken) { // where it went wrong
            EXPECT_TRUE(answers.Errors[0].contains(QStringLiteral(": byte "))) << answers.Errors[0].toStdString();
        }
    }
    EXPECT_EQ(form.Comparison(), shown);
    EXPECT_EQ(form.Tree().Count(), nodes);
}

// A window closed while its export is read: the reading stops or ends, and what it posts
// never reaches the window that went.
TEST_F(CompareTest, AWindowClosedWhileTheExportIsReadGoesQuietly)
{
    // Held by pointer so the window can be destroyed in the middle of the test, with the event
    // loop still usable afterwards.
    auto form = std::make_unique<TDirForm>();
    form->StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(*form));
    answers.ExportFile = QString::fromStdString(ExportFile);
    form->JamforExport->trigger();
    // No events have been processed since the trigger, so the reading must still count as under
    // way here.
    EXPECT_TRUE(form->ComparisonReading());
    EXPECT_FALSE(form->JamforExport->isEnabled()); // one reading at a time
    form.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.Errors.isEmpty());
}

TEST_F(CompareTest, ATreeReadFromAnExportComparesToo)
{
    TDirForm form;
    // The tree comes from the export, not the disk, so the later file changes do not appear in it
    // and comparing it with the same export finds every node unchanged.
    form.OpenExport(ExportFile);
    ASSERT_TRUE(WaitFinished(form));
    Compare(form, answers, ExportFile);
    ASSERT_NE(form.Comparison(), nullptr);
    int nodes = 0;
    for (TTreeNode* node = form.Tree().GetFirstNode(); node; node = form.Tree().GetNext(node), ++nodes)
        EXPECT_EQ(form.ChangeTextOf(node), "oförändrad") << form.ScannedPathOf(node);
    // The top folder, grown.bin, shrunk.bin, same.txt, removed.bin, sub and sub/a make seven;
    // added.bin came after the export. The count also keeps the loop from passing on an empty
    // tree.
    EXPECT_EQ(nodes, 7);
}

} // namespace
