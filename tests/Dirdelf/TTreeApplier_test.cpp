#include "TreeLines.h"

#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <functional>

// "- *.mp3" and "- denna nod" may delete entries of a folder the scan is still filling:
// entries found afterwards still land in it, and when it finishes it is in size order, with
// the total the scan counted (the size on disk).
TEST(TreeApplier, DeletingEntriesOfTheOpenFolderKeepsItsSizeOrder)
{
    SetLocaleSettings(TLocaleSettings{});
    constexpr int64_t MiB = 1048576;
    struct TCase {
        const char* Command;
        std::function<void(TTreeModel&)> Run;
        std::vector<std::string> Album;
    };
    const TCase cases[] = {
        {"- *.mp3", DeleteMp3Nodes,
         {"\t\t    4.0  zeta", "\t\t    2.0  notes.txt", "\t\t    1.0  cover.jpg", "\t\t    0.0  tiny"}},
        {"- denna nod",
         [](TTreeModel& tree) {
             tree.SetSelected(tree.GetNodeFromIndex(2)); // a.mp3, the album's first entry
             DeleteSelectedNode(tree);
         },
         {"\t\t    4.0  zeta", "\t\t    3.0  b.mp3", "\t\t    2.0  notes.txt", "\t\t    1.0  cover.jpg",
          "\t\t    0.0  tiny"}},
    };
    for (const TCase& c : cases) {
        TTreeModel tree;
        TTreeApplier applier(tree);
        applier.Root("/music/", {});
        applier.Folder("Album", {});
        applier.File("a.mp3", 5 * MiB, {});
        applier.File("cover.jpg", MiB, {});
        applier.File("b.mp3", 3 * MiB, {});
        c.Run(tree);
        applier.File("notes.txt", 2 * MiB, {});
        applier.File("tiny", 0, {});
        applier.File("zeta", 4 * MiB, {});
        applier.FinishFolder(15 * MiB, 0);
        applier.File("loose.mp3", MiB, {});
        applier.FinishFolder(16 * MiB, 0);

        std::vector<std::string> expected{"   16.0  /music/", "\t   15.0  Album"};
        expected.insert(expected.end(), c.Album.begin(), c.Album.end());
        expected.push_back("\t    1.0  loose.mp3"); // found after the command
        EXPECT_EQ(TreeLines(tree), expected) << c.Command;
    }
}
