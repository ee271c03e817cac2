/*
 * Runs the MP3 commands of the tree window against real files in a temporary folder. Each test
 * starts from a finished scan, triggers menu actions as a user would, and compares the saved tree
 * text, the collected prompts and errors, or the dialogs found under the window. Labels matter
 * throughout: the ID3 command annotates nodes only once "Alfabetisera" has stripped the sizes, and
 * lookups need the exact label text.
 */
#include "WindowFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "Mp3FixWindow/TMp3.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/LocaleSettings.h"

#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace fs = std::filesystem;

namespace {

// A scanned and alphabetised music folder in a tree window, with the open-error prompt
// answered "Ignore" and counted.
class DirFormMp3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLocaleSettings(TLocaleSettings{});
        SetOpenErrorPrompt([this](const std::string& message) {
            prompts.push_back(message);
            return uint16_t(5);
        });
        // The tag block goes after the audio frames, so it ends the file.
        const std::string tagged = Frames(3) + TagBlock("Some Title", "Some Artist");
        fs::create_directories(Root() / "Album");
        WriteBytes((Root() / "Album/song.mp3").string(), tagged);
        WriteBytes((Root() / "Album/other.mp3").string(), Frames(3));
        WriteBytes((Root() / "LOUD.MP3").string(), tagged);
        form.StartScan(dir.path().toStdString() + "/");
        // A fatal failure here keeps the test body from running on a half-filled tree.
        ASSERT_TRUE(WaitFinished(form));
    }
    // The prompt captures this fixture, so it must be unhooked before the fixture is destroyed.
    void TearDown() override { SetOpenErrorPrompt(nullptr); }

    fs::path Root() const { return fs::path(dir.path().toStdString()); }
    std::string Saved() { return form.Tree().SaveToString(); }
    TTreeNode* Find(std::string_view label)
    {
        // Compares whole labels, leading blanks included, and gives nullptr when none matches.
        for (TTreeNode* n = form.Tree().GetFirstNode(); n; n = form.Tree().GetNext(n))
            if (n->Text() == label)
                return n;
        return nullptr;
    }

    QTemporaryDir dir;
    TDialogAnswers answers;
    std::vector<std::string> prompts;
    // Declared last, so the window is destroyed first, while the folder, answers and prompts still
    // exist.
    TDirForm form;
};

TEST_F(DirFormMp3Test, Id3TagAnnotatesOnlyTaggedFilesAfterAlfabetisera)
{
    const std::string sized = Saved();
    form.spinID3tag->trigger(); // size labels still in place: one prompt per MP3 node
    EXPECT_EQ(prompts.size(), 3u);
    EXPECT_EQ(Saved(), sized);

    prompts.clear();
    form.Alfabetisera1->trigger();
    form.spinID3tag->trigger();
    const std::string root = dir.path().toStdString() + "/";
    // Tabs give the level. "other.mp3" has frames but no tag and gets no suffix; "LOUD.MP3" shows
    // that the extension's case does not matter.
    EXPECT_EQ(Saved(), " " + root +
                           "\r\n"
                           "\t Album\r\n"
                           "\t\t other.mp3\r\n"
                           "\t\t song.mp3 (Some Artist / Some Title)\r\n"
                           "\t LOUD.MP3 (Some Artist / Some Title)\r\n");
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(answers.Errors.isEmpty());
}

TEST_F(DirFormMp3Test, JusteraMp3NamnNeedsASelectedNode)
{
    form.MP3fix->trigger();
    ASSERT_EQ(answers.Errors.size(), 1);
    EXPECT_TRUE(answers.Errors[0].startsWith("Ingen nod är markerad")) << answers.Errors[0].toStdString();
    EXPECT_TRUE(form.findChildren<TMp3*>().isEmpty());
}

TEST_F(DirFormMp3Test, JusteraMp3NamnOpensADialogForTheSelectedFile)
{
    form.Alfabetisera1->trigger();
    form.Tree().SetSelected(Find(" song.mp3")); // the blank left of the size label
    form.MP3fix->trigger();
    form.MP3fix->trigger();
    const QList<TMp3*> dialogs = form.findChildren<TMp3*>();
    ASSERT_EQ(dialogs.size(), 2); // one more dialog per use, owned by the window
    TMp3* dialog = dialogs.back();
    EXPECT_EQ(dialog->FullFname(), (Root() / "Album/song.mp3").string());
    EXPECT_EQ(dialog->NewFname->text(), QStringLiteral("Some Artist - Some Title.mp3"));

    dialog->OkBtnClick();
    EXPECT_TRUE(fs::exists(Root() / "Album/Some Artist - Some Title.mp3"));
    // The renamed node's label has no leading blank, unlike " song.mp3" before it.
    EXPECT_NE(Find("Some Artist - Some Title.mp3"), nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
