// "Öppna export…" and kvastra --open: a tree window read from an ncdu export shows the
// tree a scan of the folder shows, with the captions of a scan; the commands that touch
// files refuse; an export that cannot be read is named and leaves no tree. kvastra
// --open-list: a file list gives its tree alike, or names its malformed line.
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "Form1/TMainForm.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class MainFormExport : public TWindowTest {
protected:
    // ncdu's export of the edge-case folder.
    bool MakeExport()
    {
        MakeEdgeCaseFolder(Root());
        if (std::system("command -v ncdu > /dev/null 2>&1") != 0)
            return false;
        const std::string command = "ncdu -q -o '" + ExportPath() + "' '" + Root().string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    std::string ExportPath() const { return Scratch.path().toStdString() + "/tree.json"; }
    TDirForm* Opened(TMainForm& form, const std::function<void()>& open)
    {
        TDirForm* opened = nullptr;
        auto connection =
            QObject::connect(&form, &TMainForm::TreeWindowOpened, [&](TDirForm* window) { opened = window; });
        open();
        QObject::disconnect(connection);
        return opened;
    }
    QTemporaryDir Scratch;
};

TEST_F(MainFormExport, OpenExportShowsTheTreeAScanShowsAndRefusesFileCommands)
{
    if (!MakeExport())
        GTEST_SKIP() << "ncdu is not installed";
    TMainForm form;
    form.show();
    EXPECT_EQ(form.OpenExportButton->text(), QStringLiteral("Öppna export…"));
    // A cancelled choice opens no window.
    EXPECT_EQ(Opened(form, [&] { form.OpenExportButton->click(); }), nullptr);

    answers.ExportFile = QString::fromStdString(ExportPath());
    TDirForm* window = Opened(form, [&] { form.OpenExportButton->click(); });
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->ReadFromFile());
    ASSERT_TRUE(WaitFinished(*window));
    EXPECT_EQ(TreeLines(window->Tree()), EdgeCaseLines(RootPath()));
    EXPECT_TRUE(answers.Errors.isEmpty()) << answers.Errors.join("\n").toStdString();

    // The MP3 commands say the tree is read from a file and leave it alone.
    const std::vector<std::string> before = TreeLines(window->Tree());
    window->Tree().SetSelected(window->Tree().GetFirstNode());
    window->spinID3tag->trigger();
    window->MP3fix->trigger();
    ASSERT_EQ(answers.Errors.size(), 2);
    EXPECT_TRUE(answers.Errors[0].contains(QStringLiteral("läst från en exportfil")))
        << answers.Errors[0].toStdString();
    EXPECT_EQ(TreeLines(window->Tree()), before);
    // A scanned folder's window keeps its commands.
    EXPECT_FALSE(form.OpenTreeWindow(RootPath())->ReadFromFile());
}

TEST_F(MainFormExport, StandardInputIsReadForDash)
{
    if (!MakeExport())
        GTEST_SKIP() << "ncdu is not installed";
    const int saved = dup(STDIN_FILENO);
    const int file = open(ExportPath().c_str(), O_RDONLY);
    ASSERT_TRUE(saved >= 0 && file >= 0);
    dup2(file, STDIN_FILENO);
    close(file);
    TMainForm form;
    TDirForm* window = form.OpenExportWindow("-");
    const bool finished = WaitFinished(*window);
    dup2(saved, STDIN_FILENO);
    close(saved);
    ASSERT_TRUE(finished);
    EXPECT_EQ(TreeLines(window->Tree()), EdgeCaseLines(RootPath()));
}

// A window reading a pipe that stays silent (a terminal, a command that has not written
// yet) stays live and goes when the program ends, without waiting for the pipe.
TEST_F(MainFormExport, AWindowOnASilentPipeClosesWithoutWaitingForIt)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string part = R"([1,2,{},[{"name":"/slow"},{"name":"a","asize":5})";
    ASSERT_EQ(write(ends[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    const int saved = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    {
        TMainForm form;
        TDirForm* window = form.OpenExportWindow("-");
        QElapsedTimer timer;
        timer.start();
        while (window->Tree().Count() < 2 && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(window->Tree().Count(), 2) << "what the pipe gave so far is shown";
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Kör"));
    } // the windows go: the reading is stopped, not waited for
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(ends[1]);
    EXPECT_TRUE(answers.Errors.isEmpty());
}

TEST_F(MainFormExport, AnExportThatCannotBeReadIsNamedAndLeavesNoTree)
{
    const std::string cut = Scratch.path().toStdString() + "/cut.json";
    const std::string text = R"([1,2,{},[{"name":"/m"},{"name":"a","asize":5},[{"name":"d"},{"name":"b")";
    std::ofstream(cut) << text;
    TMainForm form;
    TDirForm* window = form.OpenExportWindow(cut);
    ASSERT_TRUE(WaitFinished(*window));
    EXPECT_EQ(window->Tree().Count(), 0);
    ASSERT_EQ(answers.Errors.size(), 1);
    EXPECT_EQ(answers.Errors[0].toStdString(), "Exporten kunde inte läsas: " + cut + ": byte " +
                                                   std::to_string(text.size()) + ": the export ends early");

    TDirForm* missing = form.OpenExportWindow(Scratch.path().toStdString() + "/none.json");
    ASSERT_TRUE(WaitFinished(*missing));
    ASSERT_EQ(answers.Errors.size(), 2);
    EXPECT_TRUE(answers.Errors[1].endsWith(QStringLiteral("none.json: cannot be opened: No such file or directory")))
        << answers.Errors[1].toStdString();
}

TEST_F(MainFormExport, AFileListOpensItsTreeOrNamesItsMalformedLine)
{
    const std::string list = Scratch.path().toStdString() + "/fs1.list";
    std::ofstream(list) << "9 1 0 3145728 -- /gpfs/fs1/p/b%20c\n8 1 0 1048576 -- /gpfs/fs1/p/a\n";
    TMainForm form;
    TDirForm* window = form.OpenListWindow(list, TListFormat::GpfsList);
    ASSERT_TRUE(WaitFinished(*window));
    EXPECT_TRUE(answers.Errors.isEmpty());
    EXPECT_TRUE(window->ReadFromFile());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Färdigt"));
    EXPECT_EQ(window->Tree().Count(), 3);

    std::ofstream(list, std::ios::app) << "7 1 0 x -- /gpfs/fs1/p/d\n";
    TDirForm* bad = form.OpenListWindow(list, TListFormat::GpfsList);
    ASSERT_TRUE(WaitFinished(*bad));
    EXPECT_EQ(bad->Tree().Count(), 0);
    ASSERT_EQ(answers.Errors.size(), 1);
    EXPECT_EQ(answers.Errors[0].toStdString(),
              "Fillistan kunde inte läsas: " + list + ": line 3: FILE_SIZE 'x' is no count of bytes");
}

} // namespace
