// The walk's rules on a Linux system: links never followed, loops and kernel file systems
// left out, depth bounded by nothing but the file system, disk usage as du counts it.
#include "FolderChain.h"
#include "PrivateMounts.h"
#include "ScanFixture.h"

#include "MpegInfo/LocaleSettings.h"
#include "Scan/TFolderWalk.h"
#include "Scan/TScanQueue.h"
#include "Scan/TScanSink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every folder's total and list error, and every file's figure, by path below the root
// ("" for the root).
class TPathSink : public TScanSink {
public:
    struct TFolder {
        int64_t Total = -1;
        int ListError = 0;
    };
    void Root(std::string_view, const TEntryFacts&) override { FOpen.push_back(""); }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        const std::string path = FOpen.back() + "/" + std::string(name);
        Files[path] = bytes;
        Facts[path] = facts;
    }
    void Folder(std::string_view name, const TEntryFacts&) override
    {
        FOpen.push_back(FOpen.back() + "/" + std::string(name));
    }
    void FinishFolder(int64_t total, int listError) override
    {
        Folders[FOpen.back()] = {total, listError};
        FOpen.pop_back();
    }
    std::map<std::string, int64_t> Files;
    std::map<std::string, TEntryFacts> Facts;
    std::map<std::string, TFolder> Folders;

private:
    std::vector<std::string> FOpen;
};

// The number of folders finished and the last total (the root's, at the end): a chain
// 20,000 deep has paths far too long to keep one per folder.
class TTotalSink : public TScanSink {
public:
    void Root(std::string_view, const TEntryFacts&) override {}
    void File(std::string_view, int64_t, const TEntryFacts&) override {}
    void Folder(std::string_view, const TEntryFacts&) override {}
    void FinishFolder(int64_t total, int listError) override
    {
        ++Folders;
        Total = total;
        Unlisted += listError != 0;
    }
    size_t Folders = 0;
    size_t Unlisted = 0;
    int64_t Total = -1;
};

// The first number du prints for `args`.
int64_t Du(const std::string& args)
{
    FILE* pipe = ::popen(("du " + args).c_str(), "r");
    long long figure = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lld", &figure) != 1)
            figure = -1;
        ::pclose(pipe);
    }
    return figure;
}

// What a shell command prints (standard output and error).
std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

// A loop device on an image file, detached when the object goes; Path is empty, and Why
// says why, when none could be had.
struct TLoopDevice {
    explicit TLoopDevice(const std::string& image)
    {
        const std::string output = Output("losetup -f --show '" + image + "'");
        if (output.starts_with("/dev/") && output.ends_with("\n") && output.find('\n') == output.size() - 1)
            Path = output.substr(0, output.size() - 1);
        else
            Why = output.empty() ? "losetup failed" : output;
    }
    ~TLoopDevice()
    {
        if (!Path.empty())
            Output("losetup -d '" + Path + "'");
    }
    TLoopDevice(const TLoopDevice&) = delete;
    TLoopDevice& operator=(const TLoopDevice&) = delete;
    std::string Path;
    std::string Why;
};

using FolderWalk = ScanFolderTest;

// A link is a file entry labelled with its own size, whatever it points to: a folder (50
// links to one 10 MB folder add nothing), a file, nothing, itself, or /proc.
TEST_F(FolderWalk, LinksAreFilesOfTheirOwnSize)
{
    MakeFile(Root() / "big/data", 10485760);
    const std::pair<const char*, const char*> links[] = {
        {"tofolder", "big"}, {"tofile", "big/data"}, {"dangling", "nowhere"}, {"loop", "loop"}, {"proc", "/proc"},
    };
    int64_t linkBytes = 0;
    for (const auto& [name, target] : links) {
        fs::create_symlink(target, Root() / name);
        linkBytes += static_cast<int64_t>(std::string_view(target).size());
    }
    fs::create_directories(Root() / "many");
    for (int i = 0; i < 50; ++i)
        fs::create_directory_symlink("../big", Root() / "many" / ("link" + std::to_string(i)));
    TTreeModel tree;
    ScanAndWait(RootPath(), tree);
    const std::vector<std::string> lines = TreeLines(tree);
    ASSERT_EQ(lines.size(), 3u + 1u + 50u + std::size(links)) << "nothing below a link";
    EXPECT_EQ(lines[0], "   10.0  " + RootPath()) << "the linked folder counts once, where it is";
    EXPECT_EQ(lines[1], "\t   10.0  big");
    EXPECT_EQ(lines[2], "\t\t   10.0  data");
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("\t    0.0  many"));
    EXPECT_TRUE(has("\t\t    0.0  link49"));
    for (const auto& [name, target] : links)
        EXPECT_TRUE(has(std::string("\t    0.0  ") + name)) << name;

    TPathSink sink;
    EXPECT_EQ(ScanIntoSink(RootPath(), sink), "");
    EXPECT_EQ(sink.Files["/tofile"], 8);
    EXPECT_TRUE(S_ISLNK(sink.Facts["/tofolder"].Mode));
    EXPECT_EQ(sink.Folders[""].Total, 10485760 + linkBytes + 50 * 6);
}

// A bind mount of an ancestor below it is a folder with no entries, so the walk ends;
// proc and sysfs mounted below the chosen folder are not entered, and neither is a tmpfs
// with OneFileSystem. Needs a private mount namespace (root).
TEST_F(FolderWalk, MountsOfKernelFileSystemsAndLoopsAreNotEntered)
{
    if (const std::string why = TPrivateMounts::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    MakeFile(Root() / "proc/.keep", 0);
    MakeFile(Root() / "sys/.keep", 0);
    MakeFile(Root() / "tmp/.keep", 0);
    MakeFile(Root() / "a/b/.keep", 0);
    MakeFile(Root() / "a/file", 1000);
    const std::string root = Root().string();
    const TPrivateMounts mounts("mount -t proc proc '" + root + "/proc' && mount -t sysfs sys '" + root +
                                "/sys' && mount -t tmpfs tmp '" + root + "/tmp' && echo 12345 > '" + root +
                                "/tmp/data' && mount --bind '" + root + "/a' '" + root + "/a/b'");
    ASSERT_TRUE(mounts.Ready()) << mounts.Error();
    const std::string inside = mounts.Inside(root) + "/";
    const auto run = [&](const TScanOptions& options) {
        TPathSink sink;
        EXPECT_EQ(ScanIntoSink(inside, sink, options), "");
        return sink;
    };
    TPathSink all = run({});
    TScanOptions oneFs;
    oneFs.OneFileSystem = true;
    TPathSink one = run(oneFs);

    EXPECT_EQ(all.Folders["/proc"].Total, 0);
    EXPECT_EQ(all.Folders["/proc"].ListError, KernelFileSystem);
    EXPECT_EQ(all.Folders["/sys"].ListError, KernelFileSystem);
    EXPECT_EQ(all.Folders["/a/b"].ListError, WalkLoop);
    EXPECT_EQ(all.Folders["/tmp"].ListError, 0);
    EXPECT_EQ(all.Files["/tmp/data"], 6);
    EXPECT_EQ(all.Folders[""].Total, 1000 + 6);
    EXPECT_EQ(one.Folders["/tmp"].ListError, OtherFileSystem);
    EXPECT_EQ(one.Folders["/tmp"].Total, 0);
    EXPECT_EQ(one.Folders[""].Total, 1000);
    for (const auto& [path, folder] : all.Folders)
        EXPECT_FALSE(path.starts_with("/proc/") || path.starts_with("/sys/")) << path;
}

// The loop check compares device and inode: a tmpfs mounted inside a tmpfs has the root
// inode of its parent mount's root, and is entered all the same.
TEST_F(FolderWalk, AMountWhoseRootHasAnAncestorsInodeIsEntered)
{
    if (const std::string why = TPrivateMounts::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const std::string root = Root().string();
    const TPrivateMounts mounts("mkdir '" + root + "/outer' && mount -t tmpfs outer '" + root + "/outer' && mkdir '" +
                                root + "/outer/inner' && mount -t tmpfs inner '" + root +
                                "/outer/inner' && echo 1234567 > '" + root + "/outer/inner/data'");
    ASSERT_TRUE(mounts.Ready()) << mounts.Error();
    const std::string inside = mounts.Inside(root);
    struct stat outer {};
    struct stat inner {};
    ASSERT_EQ(::stat((inside + "/outer").c_str(), &outer), 0);
    ASSERT_EQ(::stat((inside + "/outer/inner").c_str(), &inner), 0);
    ASSERT_NE(outer.st_dev, inner.st_dev);
    if (outer.st_ino != inner.st_ino)
        GTEST_SKIP() << "this kernel numbers tmpfs roots apart (" << outer.st_ino << ", " << inner.st_ino << ")";
    TPathSink sink;
    EXPECT_EQ(ScanIntoSink(inside + "/", sink), "");
    EXPECT_EQ(sink.Folders["/outer/inner"].ListError, 0);
    EXPECT_EQ(sink.Files["/outer/inner/data"], 8);
    EXPECT_EQ(sink.Folders[""].Total, 8);
}

// Where the listing gives no entry types (ext2 without its filetype feature), every entry
// is stat-ed for its type, and a dot-folder is still left out unless dot-folders count.
// Needs root, a loop device and mkfs.ext2.
TEST_F(FolderWalk, DotFoldersAreLeftOutWhereTheListingGivesNoTypes)
{
    if (const std::string why = TPrivateMounts::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (std::system("command -v mkfs.ext2 >/dev/null") != 0)
        GTEST_SKIP() << "needs mkfs.ext2 (e2fsprogs)";
    const std::string root = Root().string();
    MakeFile(Root() / "content/.dot/hidden", 3000);
    MakeFile(Root() / "content/.dot/deeper/more", 400);
    MakeFile(Root() / "content/sub/shown", 50);
    MakeFile(Root() / "content/.dotfile", 6);
    MakeFile(Root() / "content/top", 7);
    fs::create_directories(Root() / "mnt");
    const std::string made = Output("mkfs.ext2 -q -F -O ^filetype -d '" + root + "/content' '" + root + "/image' 4M");
    ASSERT_TRUE(fs::exists(Root() / "image")) << made;
    const TLoopDevice loop(root + "/image");
    if (loop.Path.empty())
        GTEST_SKIP() << "no loop device: " << loop.Why;
    const TPrivateMounts mounts("mount -t ext2 '" + loop.Path + "' '" + root + "/mnt'");
    if (!mounts.Ready())
        GTEST_SKIP() << "the loop device cannot be mounted: " << mounts.Error();
    const std::string mnt = mounts.Inside(root + "/mnt");
    // The fixture: the listing has no types.
    DIR* listing = ::opendir(mnt.c_str());
    ASSERT_NE(listing, nullptr);
    while (const dirent* entry = ::readdir(listing))
        EXPECT_EQ(entry->d_type, DT_UNKNOWN) << entry->d_name;
    ::closedir(listing);

    TPathSink plain;
    EXPECT_EQ(ScanIntoSink(mnt + "/", plain), "");
    EXPECT_FALSE(plain.Folders.contains("/.dot"));
    EXPECT_FALSE(plain.Files.contains("/.dot/hidden"));
    EXPECT_EQ(plain.Files["/.dotfile"], 6);
    EXPECT_EQ(plain.Files["/sub/shown"], 50);
    EXPECT_EQ(plain.Folders[""].Total, 50 + 6 + 7);

    TScanOptions dots;
    dots.DotFolders = true;
    TPathSink all;
    EXPECT_EQ(ScanIntoSink(mnt + "/", all, dots), "");
    EXPECT_EQ(all.Files["/.dot/deeper/more"], 400);
    EXPECT_EQ(all.Folders["/.dot"].Total, 3400);
    EXPECT_EQ(all.Folders[""].Total, 3400 + 50 + 6 + 7);
}

// Names that only begin with dots are entries like any other: such files are shown and
// counted, such folders are dot-folders (walked when dot-folders count). Only "." and ".."
// are never entries.
TEST_F(FolderWalk, NamesBeginningWithDotsAreEntries)
{
    const char* const names[] = {".a", "...", "..data", ". ", ".. ", ".,"};
    int64_t fileBytes = 0, folderBytes = 0;
    for (size_t i = 0; i < std::size(names); ++i) {
        MakeFile(Root() / "files" / names[i], 10 + i);
        MakeFile(Root() / "folders" / names[i] / "inside", 100 * (i + 1));
        fileBytes += static_cast<int64_t>(10 + i);
        folderBytes += static_cast<int64_t>(100 * (i + 1));
    }
    TPathSink plain;
    EXPECT_EQ(ScanIntoSink(RootPath(), plain), "");
    TScanOptions dots;
    dots.DotFolders = true;
    TPathSink all;
    EXPECT_EQ(ScanIntoSink(RootPath(), all, dots), "");
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string name = names[i];
        SCOPED_TRACE("\"" + name + "\"");
        EXPECT_EQ(plain.Files["/files/" + name], static_cast<int64_t>(10 + i));
        EXPECT_FALSE(plain.Folders.contains("/folders/" + name));
        EXPECT_EQ(all.Files["/files/" + name], static_cast<int64_t>(10 + i));
        EXPECT_EQ(all.Files["/folders/" + name + "/inside"], static_cast<int64_t>(100 * (i + 1)));
    }
    EXPECT_EQ(plain.Folders[""].Total, fileBytes);
    EXPECT_EQ(all.Folders[""].Total, fileBytes + folderBytes);
}

// FIFOs, sockets and devices are files of no size (with disk usage, of their blocks, none);
// the entries listed after them keep their own sizes, in either mode.
TEST_F(FolderWalk, SpecialFilesAmongFilesLeaveEveryFileItsOwnSize)
{
    const fs::path folder = Root() / "mixed";
    fs::create_directories(folder);
    // Written, not sparse, so that their blocks differ too.
    const auto write = [&](const std::string& name, size_t bytes) {
        std::ofstream(folder / name) << std::string(bytes, 'x');
    };
    for (int i = 0; i < 6; ++i)
        write("before" + std::to_string(i), 4096 * (i + 1) + 1);
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    // A socket bound there (a path too long for a socket's address leaves it out).
    const std::string socketPath = (folder / "socket").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() < sizeof address.sun_path) {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(listener);
    } else {
        std::printf("no socket among the files (%s is too long)\n", socketPath.c_str());
    }
    if (::mknod((folder / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        std::printf("no device node among the files (mknod: %s)\n", std::strerror(errno));
    for (int i = 0; i < 6; ++i)
        write("after" + std::to_string(i), 4096 * (i + 10) + 1);
    // The fixture: in the listing's order, some file comes after a special one.
    bool fileAfterSpecial = false, special = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
        special = special || !entry.is_regular_file();
        fileAfterSpecial = fileAfterSpecial || (special && entry.is_regular_file());
    }
    ASSERT_TRUE(fileAfterSpecial);

    for (const bool diskUsage : {false, true}) {
        SCOPED_TRACE(diskUsage ? "disk usage" : "apparent sizes");
        TScanOptions options;
        options.DiskUsage = diskUsage;
        TPathSink sink;
        EXPECT_EQ(ScanIntoSink(RootPath(), sink, options), "");
        int64_t total = 0;
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            struct stat st {};
            ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
            const int64_t figure = diskUsage ? st.st_blocks * 512 : S_ISREG(st.st_mode) ? st.st_size : 0;
            ASSERT_TRUE(sink.Files.contains("/mixed/" + name)) << name;
            EXPECT_EQ(sink.Files["/mixed/" + name], figure) << name;
            EXPECT_EQ(sink.Facts["/mixed/" + name].Mode & S_IFMT, st.st_mode & S_IFMT) << name;
            total += figure;
            ++entries;
        }
        EXPECT_EQ(sink.Files.size(), static_cast<size_t>(entries));
        struct stat own {};
        ASSERT_EQ(::lstat(folder.c_str(), &own), 0);
        EXPECT_EQ(sink.Folders["/mixed"].Total, total + (diskUsage ? own.st_blocks * 512 : 0));
    }
}

// With disk usage, a folder that cannot be listed still has its own blocks, in its total
// and its parent's. Needs an access denied (the test command runs it without root's
// capabilities).
TEST_F(FolderWalk, AnUnlistableFolderKeepsItsOwnBlocksWithDiskUsage)
{
    MakeFile(Root() / "locked/inside", 5000000);
    fs::permissions(Root() / "locked", fs::perms::none);
    struct TRestore {
        fs::path Folder;
        ~TRestore() { fs::permissions(Folder, fs::perms::owner_all); }
    } restore{Root() / "locked"};
    if (DIR* listing = ::opendir((Root() / "locked").c_str())) {
        ::closedir(listing);
        GTEST_SKIP() << "this process may list a folder without permissions";
    }
    struct stat root {};
    struct stat locked {};
    ASSERT_EQ(::lstat(Root().c_str(), &root), 0);
    ASSERT_EQ(::lstat((Root() / "locked").c_str(), &locked), 0);
    ASSERT_GT(locked.st_blocks, 0);
    TScanOptions options;
    options.DiskUsage = true;
    TPathSink sink;
    EXPECT_EQ(ScanIntoSink(RootPath(), sink, options), "");
    EXPECT_EQ(sink.Folders["/locked"].ListError, EACCES);
    EXPECT_EQ(sink.Folders["/locked"].Total, locked.st_blocks * 512);
    EXPECT_EQ(sink.Folders[""].Total, (root.st_blocks + locked.st_blocks) * 512);
}

// With disk usage, every figure is du -B1's: allocated bytes, a sparse file's holes not
// counted, each inode once (three hard links in three folders, and a file of just two links),
// dot-folders walked, and every folder's own blocks.
TEST_F(FolderWalk, DiskUsageCountsAsDu)
{
    MakeFile(Root() / "sparse", 1 << 30);
    {
        std::ofstream(Root() / "written") << std::string(10000, 'x');
    }
    MakeFile(Root() / "one/.dot/inside", 0);
    std::ofstream(Root() / "one/.dot/data") << std::string(5000, 'y');
    std::ofstream(Root() / "one/linked") << std::string(20000, 'z');
    fs::create_directories(Root() / "two");
    fs::create_directories(Root() / "three/deeper");
    fs::create_hard_link(Root() / "one/linked", Root() / "two/linked");
    fs::create_hard_link(Root() / "one/linked", Root() / "three/deeper/linked");
    std::ofstream(Root() / "two/pair") << std::string(30000, 'p');
    fs::create_hard_link(Root() / "two/pair", Root() / "three/pair");
    ::sync();

    TScanOptions options;
    options.DiskUsage = true;
    TPathSink sink;
    EXPECT_EQ(ScanIntoSink(RootPath(), sink, options), "");
    const std::string root = Root().string();
    EXPECT_EQ(sink.Folders[""].Total, Du("-sB1 '" + root + "'"));
    // du lists every folder with its total; it walks in the listing's order too, so the
    // same link carries the inode.
    FILE* pipe = ::popen(("du -B1 '" + root + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    long long figure;
    char path[4096];
    int folders = 0;
    while (std::fscanf(pipe, "%lld\t%4095[^\n]", &figure, path) == 2) {
        const std::string relative = std::string(path).substr(root.size());
        EXPECT_EQ(sink.Folders[relative].Total, figure) << relative;
        ++folders;
    }
    ::pclose(pipe);
    EXPECT_EQ(folders, 6); // the root, one, .dot, two, three, deeper
    int64_t linked = 0;
    for (const char* copy : {"/one/linked", "/two/linked", "/three/deeper/linked"})
        linked += sink.Files[copy] > 0 ? 1 : 0;
    EXPECT_EQ(linked, 1) << "one of the three links carries the inode";
    EXPECT_EQ((sink.Files["/two/pair"] > 0) + (sink.Files["/three/pair"] > 0), 1) << "and one of the two";
    EXPECT_LT(sink.Files["/sparse"], 1 << 20);
}

// A chain of 20,000 nested folders is walked whole with 1,024 descriptors at most, and its
// disk usage is du's; out of descriptors, the scan ends with an error naming the folder.
TEST_F(FolderWalk, DeepChainsAndBoundedDescriptors)
{
    // On a memory file system where there is one: ext4 takes most of a minute to remove
    // such a chain.
    QTemporaryDir shm(QStringLiteral("/dev/shm/kvastra-chain-XXXXXX"));
    QTemporaryDir& dir = shm.isValid() ? shm : this->dir;
    const fs::path root = dir.path().toStdString();
    const std::string rootPath = root.string() + "/";
    const TFolderChainRemover remove(root, "bottom");
    MakeFolderChain(root, 20000, "bottom", 12345);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    TScanOptions options;
    options.DiskUsage = true;
    TTotalSink sink;
    const std::string error = ScanIntoSink(rootPath, sink, options);
    EXPECT_EQ(error, "");
    EXPECT_EQ(sink.Folders, 20001u);
    EXPECT_EQ(sink.Unlisted, 0u);
    EXPECT_EQ(sink.Total, Du("-sB1 '" + rootPath + "'"));

    // Few descriptors left: the first folder that cannot be opened ends the scan. The limit
    // is set on the scan thread, once its own wake-up descriptor is open, just above the
    // second free number (a new descriptor takes the lowest one, whatever the process
    // inherited): room for the root's and one folder's. A folder's is kept until its
    // sub-folder is open, so the second level cannot be opened. (The walk keeps so few that
    // any more room would let it through the chain.)
    TTotalSink starved;
    const std::string starvedError = ScanIntoSink(
        [&](TScanQueue& queue) {
            int freeSeen = 0;
            int fd = 0;
            for (; freeSeen < 2; ++fd)
                if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
                    ++freeSeen;
            low.rlim_cur = static_cast<rlim_t>(fd);
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
                throw std::system_error(errno, std::generic_category(), "setrlimit");
            TSpinThread::FolderWalk(rootPath, options)(queue);
        },
        starved);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_NE(starvedError.find(rootPath + "d/"), std::string::npos) << starvedError;
    EXPECT_NE(starvedError.find("cannot open the folder"), std::string::npos) << starvedError;
}

// A folder that can be read but not searched (r--: its names list, its entries cannot be
// stat-ed) has no entries and EACCES, also when it lists nothing but a FIFO, which needs no
// stat, and when it is the chosen folder; with disk usage it counts its own blocks, as du
// does, which fails on it naming each entry. One that lists nothing is listed whole, as du
// takes it too.
TEST_F(FolderWalk, AFolderThatCannotBeSearchedHasNoEntries)
{
    MakeFile(Root() / "readable/song.mp3", 5000);
    MakeFile(Root() / "readable/sub/deeper", 100);
    MakeFile(Root() / "readable/.hidden", 100);
    fs::create_directories(Root() / "owner");
    ASSERT_EQ(::mkfifo((Root() / "owner/pipe").c_str(), 0644), 0);
    fs::create_directories(Root() / "empty");
    MakeFile(Root() / "open/kept", 700);
    const std::pair<const char*, fs::perms> locked[] = {
        {"readable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
        {"owner", fs::perms::owner_read},
        {"empty", fs::perms::owner_read},
    };
    for (const auto& [name, mode] : locked)
        fs::permissions(Root() / name, mode);
    struct TUnlock {
        fs::path Root;
        ~TUnlock()
        {
            for (const char* name : {"readable", "owner", "empty"})
                fs::permissions(Root / name, fs::perms::owner_all);
        }
    } unlock{Root()};
    // A process with CAP_DAC_READ_SEARCH (root, as a rule) searches it all the same; the
    // test command runs this test again with the capabilities dropped.
    struct stat st {};
    if (::lstat((Root() / "readable/song.mp3").c_str(), &st) == 0)
        GTEST_SKIP() << "this process may search a folder without permissions";

    TPathSink plain;
    EXPECT_EQ(ScanIntoSink(RootPath(), plain), "");
    for (const char* name : {"/readable", "/owner"}) {
        EXPECT_EQ(plain.Folders[name].ListError, EACCES) << name;
        EXPECT_EQ(plain.Folders[name].Total, 0) << name;
    }
    EXPECT_EQ(plain.Folders["/empty"].ListError, 0);
    EXPECT_EQ(plain.Folders[""].Total, 700);
    EXPECT_EQ(plain.Folders[""].ListError, 0);
    EXPECT_EQ(plain.Folders.count("/readable/sub"), 0u);
    for (const auto& [path, bytes] : plain.Files)
        EXPECT_EQ(path, "/open/kept") << "no entry of a folder that cannot be searched";

    TPathSink itself;
    EXPECT_EQ(ScanIntoSink(RootPath() + "readable/", itself), "");
    EXPECT_EQ(itself.Folders.size(), 1u);
    EXPECT_EQ(itself.Folders[""].ListError, EACCES);
    EXPECT_TRUE(itself.Files.empty());

    TScanOptions options;
    options.DiskUsage = true;
    TPathSink usage;
    EXPECT_EQ(ScanIntoSink(RootPath(), usage, options), "");
    const std::string root = Root().string();
    EXPECT_EQ(usage.Folders[""].Total, Du("-sB1 '" + root + "' 2>/dev/null"));
    EXPECT_EQ(usage.Folders["/readable"].Total, Du("-sB1 '" + root + "/readable' 2>/dev/null"));
    EXPECT_EQ(usage.Folders["/readable"].ListError, EACCES);
    EXPECT_NE(std::system(("du -s '" + root + "/readable' >/dev/null 2>&1").c_str()), 0) << "du fails on it";
    EXPECT_EQ(std::system(("du -s '" + root + "/empty' >/dev/null 2>&1").c_str()), 0) << "and not on an empty one";
}

// A TPathSink that calls `action` once, when a folder named `name` is opened.
class TTriggerSink : public TPathSink {
public:
    TTriggerSink(std::string name, std::function<void()> action)
        : FName(std::move(name))
        , FAction(std::move(action))
    {
    }
    void Folder(std::string_view name, const TEntryFacts& facts) override
    {
        TPathSink::Folder(name, facts);
        if (!Fired && name == FName) {
            Fired = true;
            FAction();
        }
    }
    bool Fired = false;

private:
    std::string FName;
    std::function<void()> FAction;
};

// A folder moved elsewhere while the walk is more than HeldLevels below its parent: coming
// back, the walk finds the parent again by its names (the moved folder's ".." now leads
// elsewhere), and the parent's later folders are listed as they are. What the walk read of
// the moved folder through its open descriptors counts.
TEST_F(FolderWalk, AFolderMovedAwayWhileTheWalkIsDeepBelowIt)
{
    const fs::path top = Root() / "scan/top";
    fs::create_directories(Root() / "away");
    fs::create_directories(top / "moved");
    // moved/d/d/.../bottom: the walk is deep enough there that top's descriptor is closed.
    fs::path bottom = top / "moved";
    for (size_t i = 0; i < TFolderWalk::HeldLevels + 8; ++i)
        bottom /= "d";
    bottom /= "bottom";
    MakeFile(bottom / "data", 4321);
    // More changes in bottom than the queue holds, so that the walk is still inside it when
    // the sink meets bottom and the folder is moved.
    const std::string longName(200, 'n');
    const uint64_t fill = 2 * TScanQueue::DefaultCapacity / TScanQueue::RecordBytes(longName.size() + 4, true);
    for (uint64_t i = 0; i < fill; ++i)
        std::ofstream(bottom / (longName + std::to_string(i))).close();
    // Folders of top listed after "moved" (the listing's order is the file system's).
    std::vector<std::string> later;
    for (int i = 0; i < 200 && later.size() < 2; ++i) {
        MakeFile(top / ("later" + std::to_string(i)) / "file", 100 + i);
        later.clear();
        bool afterMoved = false;
        for (const auto& entry : fs::directory_iterator(top)) {
            const std::string name = entry.path().filename().string();
            if (afterMoved)
                later.push_back(name);
            afterMoved = afterMoved || name == "moved";
        }
    }
    ASSERT_FALSE(later.empty());

    TTriggerSink sink("bottom", [&] { fs::rename(top / "moved", Root() / "away/moved"); });
    EXPECT_EQ(ScanIntoSink(RootPath() + "scan/", sink), "");
    ASSERT_TRUE(sink.Fired);
    EXPECT_EQ(sink.Folders["/top/moved"].Total, 4321);
    int64_t total = 4321;
    for (const auto& [path, folder] : sink.Folders)
        EXPECT_EQ(folder.ListError, 0) << path;
    for (const auto& entry : fs::directory_iterator(top)) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(sink.Folders.contains("/top/" + name)) << name;
        const int64_t bytes = static_cast<int64_t>(fs::file_size(entry.path() / "file"));
        EXPECT_EQ(sink.Files["/top/" + name + "/file"], bytes) << name;
        total += bytes;
    }
    EXPECT_EQ(sink.Folders[""].Total, total);
}

} // namespace
