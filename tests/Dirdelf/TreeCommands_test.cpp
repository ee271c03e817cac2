#include "TreeLines.h"

#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"

#include <gtest/gtest.h>

namespace {

std::string AfterAlfabetisera(const std::string& label)
{
    TTreeModel tree;
    tree.Add(label);
    AlfabetiseraTree(tree);
    return std::string(tree.GetFirstNode()->Text());
}

} // namespace

TEST(Alfabetisera, WhatRemainsOfEachLabelForm)
{
    std::string longName = "x ";
    for (int i = 0; i < 300; ++i)
        longName += "\u00E5"; // å, two bytes
    const std::pair<std::string, std::string> cases[] = {
        {"   12.3  song.mp3", " song.mp3"}, // the second blank of the first form stays
        {" 1.50 GB Music", "Music"},        // "GB " goes with the number
        {"   12.3  /home/me/Music/", " /home/me/Music/"},
        {" 1.50 GB /home/me/Music/", "/home/me/Music/"},
        {"  1,000.0  Big Folder", " Big Folder"},
        {"  1 000,0  name", "000,0  name"}, // a blank thousands separator cuts there
        {"  1\u00A0000,0  name", " name"},  // a no-break space is no blank
        {" Big Folder", "Folder"},          // a second run cuts the first word
        {" song.mp3", "song.mp3"},
        {"nospace", "nospace"},
        {"", ""},
        {longName, longName.substr(2, 255 * 2)}, // at most 255 characters, whole ones
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(AfterAlfabetisera(before), after) << '"' << before << '"';
}

TEST(Alfabetisera, SortsEveryLevelWithFormerGbEntriesLast)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("   12.3  /music/");
    TTreeNode* album = tree.AddChild(root, " 1.50 GB Album");
    tree.AddChild(album, "    5.0  b.mp3");
    tree.AddChild(album, "    3.0  a.mp3");
    tree.AddChild(root, "   12.3  Zz.txt");
    tree.AddChild(root, "    5.0  zz.txt");
    tree.AddChild(root, "    0.1  Yy.txt");
    AlfabetiseraTree(tree);
    // Case counts: zz and Zz are not equal, and lower case comes first. (A comparison blind
    // to case would find them equal and keep them in the order they came.)
    EXPECT_EQ(TreeLines(tree), (std::vector<std::string>{" /music/", "\t Yy.txt", "\t zz.txt", "\t Zz.txt", "\tAlbum",
                                                         "\t\t a.mp3", "\t\t b.mp3"}));
}

TEST(DeleteMp3Nodes, RemovesEveryMp3EndingWithItsSubtree)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("    9.0  /music.mp3/"); // the root ends in "/"
    for (const char* label :
         {"    1.0  a.mp3", "    1.0  B.MP3", "    1.0  c.Mp3", "    1.0  keep.mp4", ".mp3", "mp3", ".MP",
          "song.mp3 (Some Artist / Some Title)", "  x.mp3 \t", "\u00E9.mp3", "    1.0  last.mP3"})
        tree.AddChild(root, label);
    TTreeNode* folder = tree.AddChild(root, "    2.0  old.mp3");
    tree.AddChild(tree.AddChild(folder, "inner"), "deeper.txt");
    tree.AddChild(root, "    1.0  after.txt");
    DeleteMp3Nodes(tree);
    EXPECT_EQ(TreeLines(tree),
              (std::vector<std::string>{"    9.0  /music.mp3/", "\t    1.0  keep.mp4", "\tmp3", "\t.MP",
                                        "\tsong.mp3 (Some Artist / Some Title)", "\t    1.0  after.txt"}));
}

TEST(DeleteSelectedNode, RootEmptiesTheTreeAndNoSelectionDoesNothing)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("root");
    tree.AddChild(root, "child");
    DeleteSelectedNode(tree);
    EXPECT_EQ(tree.Count(), 2);
    tree.SetSelected(root);
    DeleteSelectedNode(tree);
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_EQ(tree.SaveToString(), "");
}
