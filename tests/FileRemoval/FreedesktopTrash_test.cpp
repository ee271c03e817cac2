#include "RemovalFixture.h"

#include "FileRemoval/FreedesktopTrash.h"

#include <ctime>
#include <regex>
#include <sys/stat.h>

namespace {

// The record's lines, and its DeletionDate= within the seconds around the move.
void ExpectRecord(const fs::path& info, const std::string& path, std::time_t before)
{
    const std::string text = ReadWhole(info);
    std::smatch date;
    ASSERT_TRUE(std::regex_search(text, date, std::regex("DeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n")))
        << text;
    EXPECT_TRUE(text.starts_with("[Trash Info]\nPath=" + path + "\n")) << text;
    EXPECT_TRUE(date[1] == TrashInfoDate(before) || date[1] == TrashInfoDate(std::time(nullptr))) << text;
}

} // namespace

// A file, a folder, a link to a folder and one link of a hard-linked file each go to
// files/ of the home trash by their own name, with their record; a link's target and the
// other hard link stay.
TEST_F(RemovalTest, TrashMovesEachKindToTheHomeTrashWithItsRecord)
{
    WriteFile(root / "w/file.txt", "12345");
    WriteFile(root / "w/folder/inner/a", "a");
    WriteFile(root / "w/target/kept", "k");
    fs::create_directory_symlink(root / "w/target", root / "w/link");
    WriteFile(root / "w/hard1", "hard");
    fs::create_hard_link(root / "w/hard1", root / "w/hard2");
    for (const char* name : {"file.txt", "folder", "link", "hard1"}) {
        SCOPED_TRACE(name);
        const fs::path path = root / "w" / name;
        const fs::file_status was = fs::symlink_status(path);
        const std::time_t before = std::time(nullptr);
        const TTrashed trashed = MoveToTrash(path.string());
        EXPECT_EQ(trashed.Trash, HomeTrash().string());
        EXPECT_EQ(trashed.Name, name);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_EQ(fs::symlink_status(HomeTrash() / "files" / name).type(), was.type());
        ExpectRecord(HomeTrash() / "info" / (std::string(name) + ".trashinfo"), path.string(), before);
    }
    EXPECT_EQ(ReadWhole(HomeTrash() / "files/folder/inner/a"), "a");
    EXPECT_EQ(ReadWhole(root / "w/target/kept"), "k");
    EXPECT_EQ(ReadWhole(root / "w/hard2"), "hard");
    EXPECT_EQ(fs::hard_link_count(root / "w/hard2"), 2u); // the other link is in the trash
    EXPECT_EQ(fs::status(HomeTrash() / "files").permissions() & fs::perms::all, fs::perms::owner_all);
}

// A second entry of one name, or a name taken in files/ without a record, gets a number;
// Path= is percent-encoded, bytes that are no UTF-8 included.
TEST_F(RemovalTest, TrashNamesAreMadeUniqueAndPathsEncoded)
{
    const std::string odd = "a b%\xff.txt";
    WriteFile(root / "w1" / odd, "1");
    WriteFile(root / "w2" / odd, "2");
    WriteFile(root / "w3" / odd, "3");
    WriteFile(HomeTrash() / "info/.keep", "");
    WriteFile(HomeTrash() / "files" / (odd + ".2"), "an entry left without its record");
    EXPECT_EQ(MoveToTrash((root / "w1" / odd).string()).Name, odd);
    EXPECT_EQ(MoveToTrash((root / "w2" / odd).string()).Name, odd + ".3");
    EXPECT_EQ(MoveToTrash((root / "w3" / odd).string()).Name, odd + ".4");
    EXPECT_EQ(ReadWhole(HomeTrash() / "files" / (odd + ".2")), "an entry left without its record");
    EXPECT_FALSE(fs::exists(HomeTrash() / "info" / (odd + ".2.trashinfo")));
    EXPECT_EQ(ReadWhole(HomeTrash() / "files" / (odd + ".3")), "2");
    const std::string info = ReadWhole(HomeTrash() / "info" / (odd + ".trashinfo"));
    EXPECT_NE(info.find("Path=" + TrashInfoPath(root.string()) + "/w1/a%20b%25%FF.txt\n"), std::string::npos) << info;
    EXPECT_EQ(TrashInfoPath("/x/~a-b_c.d/é"), "/x/~a-b_c.d/%C3%A9");
}

// On another file system the entry goes to the trash at that file system's top folder,
// by a rename: .Trash/UID when .Trash is a sticky folder and no link, else .Trash-UID; a
// read-only file system gives no trash, and the entry stays.
TEST_F(RemovalTest, OnAnotherFileSystemTheTopFolderTrashOrNone)
{
    const std::string inside = InMountNamespace(
        "mkdir -p sticky plain linked ro && for m in sticky plain linked ro; do mount -t tmpfs t $m && "
        "mkdir -p $m/d && echo x > $m/d/f; done && mkdir -m 1777 sticky/.Trash && mkdir -m 0777 plain/.Trash && "
        "mkdir -m 1777 linked/real && ln -s real linked/.Trash && mount -o remount,ro ro");
    if (inside.empty())
        GTEST_SKIP() << "needs root for a private mount namespace";
    const std::string uid = std::to_string(getuid());
    struct {
        const char* mount;
        std::string trash; // "" : none
    } const cases[] = {
        {"sticky", "/.Trash/" + uid},
        {"plain", "/.Trash-" + uid},
        {"linked", "/.Trash-" + uid},
        {"ro", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount);
        const std::string top = inside + "/" + c.mount;
        const std::string path = top + "/d/f";
        if (c.trash.empty()) {
            EXPECT_THROW(MoveToTrash(path), TNoTrashError);
            EXPECT_TRUE(fs::exists(path));
            continue;
        }
        const TTrashed trashed = MoveToTrash(path);
        EXPECT_EQ(trashed.Trash, top + c.trash);
        EXPECT_EQ(ReadWhole(top + c.trash + "/files/f"), "x\n");
        EXPECT_TRUE(ReadWhole(trashed.InfoPath).starts_with("[Trash Info]\nPath=d/f\nDeletionDate="));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(HomeTrash() / "files/f")); // never copied to the home trash
    }
}
