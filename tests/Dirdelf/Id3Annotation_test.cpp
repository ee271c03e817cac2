#include "Mp3Fixture.h"
#include "TagFixture.h"
#include "TreeLines.h"

#include "Dirdelf/Id3Annotation.h"
#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/Hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder as "Alfabetisera" leaves it: root " <dir>/", then bare names (some with the one
// leading blank that the former size labels leave).
class Id3AnnotationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.Path / "Album" / "old.mp3");
        const std::string tagged = Frames(3) + TagBlock("Some Title", "Some Artist");
        WriteBytes(dir.File("Album/song.mp3"), tagged);
        WriteBytes(dir.File("Album/other.mp3"), Frames(3));
        WriteBytes(dir.File("Album/SONG2.MP3"), tagged);
        WriteBytes(dir.File("Album/Song3.Mp3"), tagged);
        WriteBytes(dir.File("Album/x.mp3.txt"), tagged);
        root = tree.Add(" " + dir.Path.string() + "/");
        album = tree.AddChild(root, "Album");
        for (const char* name : {" song.mp3", " other.mp3", " SONG2.MP3", " Song3.Mp3  ", " x.mp3.txt", "old.mp3"})
            tree.AddChild(album, name);
    }

    TOpenErrorHandler Recorder()
    {
        return [this](const TMPEGFileInfo& info) {
            prompts.push_back(info.FileName);
            return uint16_t(5);
        };
    }

    TTempFolder dir;
    TTreeModel tree;
    TTreeNode* root = nullptr;
    TTreeNode* album = nullptr;
    std::vector<std::string> prompts;
};

TEST_F(Id3AnnotationTest, AnnotatesTaggedMp3NodesInEveryLetterCase)
{
    AnnotateId3Tags(tree, Recorder());
    const std::vector<std::string> expected = {
        " " + dir.Path.string() + "/",
        "Album",
        " song.mp3 (Some Artist / Some Title)",
        " other.mp3",
        " SONG2.MP3 (Some Artist / Some Title)",
        " Song3.Mp3   (Some Artist / Some Title)",
        " x.mp3.txt",
        "old.mp3",
    };
    EXPECT_EQ(TreeLabels(tree), expected);
    // Only the folder named old.mp3 is no readable file; the untagged MP3 is read quietly.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], dir.File("Album/old.mp3"));

    AnnotateId3Tags(tree, Recorder());
    EXPECT_EQ(TreeLabels(tree), expected);
    EXPECT_EQ(prompts.size(), 2u); // the folder again; annotated labels no longer end in .mp3
}

TEST_F(Id3AnnotationTest, SizeLabelledTreePromptsOncePerMp3NodeAndChangesNothing)
{
    TTreeModel sized;
    TTreeNode* r = sized.Add("    0.1  " + dir.Path.string() + "/");
    TTreeNode* a = sized.AddChild(r, "    0.1  Album");
    for (const char* name : {"    0.0  song.mp3", "    0.0  other.mp3", "    0.0  x.mp3.txt"})
        sized.AddChild(a, name);
    const std::string before = sized.SaveToString();
    AnnotateId3Tags(sized, Recorder());
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(sized.SaveToString(), before);
    EXPECT_FALSE(sized.Updating());
}

TEST_F(Id3AnnotationTest, TreeChangingUnderThePassDoesNotFail)
{
    // A file long enough for the search to pump messages before it finds its frames.
    WriteBytes(dir.File("Album/song.mp3"), std::string(1000, 'x') + Frames(3) + TagBlock("T", "A"));
    TTreeNode* song = tree.GetNodeFromIndex(2);
    bool removed = false;
    SetMessagePump([&] {
        if (!removed) { // a command run from the pump removes the node being read ...
            removed = true;
            tree.Delete(song);
            tree.Delete(tree.GetNodeFromIndex(3)); // ... and shrinks the tree below the count
        }
    });
    AnnotateId3Tags(tree, Recorder());
    SetMessagePump(nullptr);
    EXPECT_TRUE(removed);
    EXPECT_EQ(tree.Count(), 6);
    for (const std::string& label : TreeLabels(tree))
        EXPECT_EQ(label.find("(A / T)"), std::string::npos) << label;
    EXPECT_FALSE(tree.Updating());
}

// Files whose audio starts at once never pump inside their reading: the pass pumps between
// two nodes once 20 ms have passed, and a command run from that pump may shrink the tree.
TEST_F(Id3AnnotationTest, PassPumpsBetweenNodesAndSurvivesTheTreeShrinking)
{
    fs::remove(dir.File("Album/song.mp3")); // the first MP3 node names no file: it prompts
    int pumps = 0;
    SetMessagePump([&] {
        if (++pumps == 1)
            tree.Delete(album); // every MP3 node goes
    });
    // The prompt takes 25 ms, so the pass pumps before the next node.
    AnnotateId3Tags(tree, [](const TMPEGFileInfo&) {
        ::usleep(25000);
        return uint16_t(5);
    });
    SetMessagePump(nullptr);
    EXPECT_GE(pumps, 1);
    EXPECT_EQ(TreeLabels(tree), std::vector<std::string>{" " + dir.Path.string() + "/"});
    EXPECT_FALSE(tree.Updating());
}

TEST(Id3Ending, RecognisesEveryLetterCaseOnly)
{
    EXPECT_TRUE(HasMp3Ending("/a/b.mp3"));
    EXPECT_TRUE(HasMp3Ending("/a/B.Mp3"));
    EXPECT_TRUE(HasMp3Ending(".mp3"));
    EXPECT_TRUE(HasMp3Ending("/å/ä.ö.mp3"));
    EXPECT_FALSE(HasMp3Ending("mp3"));
    EXPECT_FALSE(HasMp3Ending("/a/b.mp3.txt"));
    EXPECT_FALSE(HasMp3Ending("/a/b.mp4"));
    EXPECT_FALSE(HasMp3Ending(""));
}

} // namespace

// Every kind of tag of the shared table: the ID3v1 tag where there is one, else the ID3v2
// (or APE) tag's artist and title; a damaged tag or none leaves the label alone.
TEST(Id3AnnotationTags, EveryKindOfTag)
{
    TTempFolder dir;
    TTreeModel tree;
    TTreeNode* root = tree.Add(" " + dir.Path.string() + "/");
    const std::vector<tagfixture::TTagCase> cases = tagfixture::TagCases();
    std::vector<std::string> expected = {" " + dir.Path.string() + "/"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "case" + std::to_string(i) + ".mp3";
        WriteBytes(dir.File(name), cases[i].Bytes);
        tree.AddChild(root, name);
        expected.push_back(*cases[i].Source ? name + " (" + cases[i].Artist + " / " + cases[i].Title + ")" : name);
    }
    AnnotateId3Tags(tree, [](const TMPEGFileInfo&) { return uint16_t(5); });
    EXPECT_EQ(TreeLabels(tree), expected);
}
