#include "RemovalFixture.h"

#include "FileRemoval/PermanentRemoval.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

// A file, a folder tree, a link to a folder and one link of a hard-linked file: each goes,
// and nothing outside it does (the link's target, the other hard link).
TEST_F(RemovalTest, PermanentRemovalOfEachKind)
{
    WriteFile(root / "w/file.txt", "12345");
    WriteFile(root / "w/folder/a/b/c", "c");
    WriteFile(root / "w/folder/top", "t");
    fs::create_directory_symlink(root / "w/target", root / "w/folder/a/inner-link");
    WriteFile(root / "w/target/kept", "k");
    fs::create_directory_symlink(root / "w/target", root / "w/link");
    WriteFile(root / "w/hard1", "hard");
    fs::create_hard_link(root / "w/hard1", root / "w/hard2");
    for (const char* name : {"file.txt", "folder", "link", "hard1"}) {
        SCOPED_TRACE(name);
        RemovePermanently((root / "w" / name).string());
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "w" / name)));
    }
    EXPECT_EQ(ReadWhole(root / "w/target/kept"), "k");
    EXPECT_EQ(ReadWhole(root / "w/hard2"), "hard");
    EXPECT_EQ(fs::hard_link_count(root / "w/hard2"), 1u);
}

// A chain of 20,000 folders goes with two descriptors whatever the depth: under a limit
// of 1024 open files.
TEST_F(RemovalTest, ADeepChainGoesUnderALowDescriptorLimit)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    close(openat(fd, "leaf", O_CREAT | O_WRONLY, 0644));
    close(fd);
    rlimit old;
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    low.rlim_cur = 1024;
    setrlimit(RLIMIT_NOFILE, &low);
    EXPECT_NO_THROW(RemovePermanently((root / "d").string()));
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(fs::exists(root / "d"));
}

// A file system mounted below the folder is not entered: the removal stops there, naming
// the mount point, and what it holds stays.
TEST_F(RemovalTest, PermanentRemovalDoesNotCrossIntoAnotherMount)
{
    const std::string inside =
        InMountNamespace("mkdir -p w/sub/mnt && echo a > w/a && mount -t tmpfs t w/sub/mnt && echo m > w/sub/mnt/kept");
    if (inside.empty())
        GTEST_SKIP() << "needs root for a private mount namespace";
    try {
        RemovePermanently(inside + "/w");
        FAIL() << "removed across a mount";
    } catch (const TRemovalError& e) {
        EXPECT_NE(std::string(e.what()).find(inside + "/w/sub/mnt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadWhole(inside + "/w/sub/mnt/kept"), "m\n");
}

// In a folder whose entries cannot be removed (no write access), the removal stops at the
// first of them, names it, and what it could not reach stays. Needs an access denied.
TEST_F(RemovalTest, ADeniedRemovalNamesTheFirstEntryLeft)
{
    WriteFile(root / "w/locked/one", "1");
    WriteFile(root / "w/open/two", "2");
    fs::permissions(root / "w/locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (access((root / "w/locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "root's capabilities override the access rights";
    try {
        RemovePermanently((root / "w").string());
        FAIL() << "no error";
    } catch (const TRemovalError& e) {
        EXPECT_NE(std::string(e.what()).find((root / "w/locked/one").string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::exists(root / "w/locked/one"));
}
