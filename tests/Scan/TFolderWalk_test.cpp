// The walk's rules on a Linux system: links never followed, loops and kernel file systems
// left out, depth bounded by nothing but the file system, disk usage as du counts it.
#include "ScanFixture.h"

#include "MpegInfo/LocaleSettings.h"
#include "Scan/TScanSink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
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

// A chain of `depth` nested folders named "d" below `root`, made relative to each other
// (the whole path is far longer than PATH_MAX), with a file of `bytes` at the bottom.
void MakeChain(const fs::path& root, int depth, off_t bytes)
{
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    const std::string data(static_cast<size_t>(bytes), 'x');
    ASSERT_EQ(::write(file, data.data(), data.size()), bytes);
    ::close(file);
    ::close(fd);
}

// Removes a chain of MakeChain from the top: each level's child moves up in its place,
// which costs a few calls per level (rm -rf takes most of a minute on 20,000 levels).
void RemoveChain(const fs::path& root)
{
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    while (::renameat(fd, "d/d", fd, "next") == 0 && ::unlinkat(fd, "d", AT_REMOVEDIR) == 0 &&
           ::renameat(fd, "next", fd, "d") == 0) {
    }
    ::unlinkat(fd, "d/bottom", 0);
    ::unlinkat(fd, "d", AT_REMOVEDIR);
    ::close(fd);
}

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
    if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs root for a private mount namespace";
    MakeFile(Root() / "proc/.keep", 0);
    MakeFile(Root() / "sys/.keep", 0);
    MakeFile(Root() / "tmp/.keep", 0);
    MakeFile(Root() / "a/b/.keep", 0);
    MakeFile(Root() / "a/file", 1000);
    // The scans run in a child that made the mounts in a namespace of its own.
    const std::string root = Root().string();
    const std::string script = "mount -t proc proc '" + root + "/proc' && mount -t sysfs sys '" + root +
                               "/sys' && mount -t tmpfs tmp '" + root + "/tmp' && echo 12345 > '" + root +
                               "/tmp/data' && mount --bind '" + root + "/a' '" + root + "/a/b' && touch '" + root +
                               "/tmp/ready' && exec sleep 60";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execlp("unshare", "unshare", "-m", "--propagation", "private", "sh", "-c", script.c_str(), nullptr);
        ::_exit(127);
    }
    // Scan inside the child's namespace: this process enters it through /proc/PID/root.
    const std::string inside = "/proc/" + std::to_string(child) + "/root" + root + "/";
    for (int i = 0; i < 500 && !fs::exists(inside + "tmp/ready"); ++i)
        ::usleep(10000);
    ASSERT_TRUE(fs::exists(inside + "tmp/ready")) << "the mounts were not made";
    const auto run = [&](const TScanOptions& options) {
        TPathSink sink;
        EXPECT_EQ(ScanIntoSink(inside, sink, options), "");
        return sink;
    };
    TPathSink all = run({});
    TScanOptions oneFs;
    oneFs.OneFileSystem = true;
    TPathSink one = run(oneFs);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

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

// With disk usage, every figure is du -B1's: allocated bytes, a sparse file's holes not
// counted, each inode once (three hard links in three folders), dot-folders walked, and
// every folder's own blocks.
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
    struct TRemove {
        fs::path Root;
        ~TRemove() { RemoveChain(Root); }
    } remove{root};
    MakeChain(root, 20000, 12345);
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

    // Few descriptors left: the first folder that cannot be opened ends the scan.
    int open = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        (void)entry, ++open;
    // Room for the root's and one folder's descriptors: a folder's is kept until its
    // sub-folder is open, so the second level cannot be opened. (The walk keeps so few
    // that any more room would let it through the chain.)
    low.rlim_cur = static_cast<rlim_t>(open);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    TTotalSink starved;
    const std::string starvedError = ScanIntoSink(rootPath, starved, options);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_NE(starvedError.find(rootPath + "d/"), std::string::npos) << starvedError;
    EXPECT_NE(starvedError.find("cannot open the folder"), std::string::npos) << starvedError;
}

} // namespace
