// A walk on eight threads gives what a walk on one gives, change for change and fact for
// fact, whatever the shape of the tree: one huge folder, a comb deeper than the descriptors
// the walk keeps, hard links across folders, links of every kind, folders that cannot be
// listed, and a folder removed while the scan runs; with the spare workers asleep, as on a
// warm cache, and at work, as when the listings wait on the disk.
#include "ScanFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "Scan/TFolderWalk.h"
#include "Scan/TScanSink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every call a sink gets, with every fact, one line each.
class TStreamSink : public TScanSink {
public:
    void Root(std::string_view path, const TEntryFacts& facts) override { Add("R", path, 0, facts); }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override { Add("F", name, bytes, facts); }
    void Folder(std::string_view name, const TEntryFacts& facts) override
    {
        Add("D", name, 0, facts);
        if (OnFolder)
            OnFolder(name);
    }
    void FinishFolder(int64_t total, int listError) override
    {
        Lines.push_back("E " + std::to_string(total) + " " + std::to_string(listError));
    }
    std::vector<std::string> Lines;
    std::function<void(std::string_view)> OnFolder;

private:
    void Add(const char* kind, std::string_view name, int64_t bytes, const TEntryFacts& f)
    {
        Lines.push_back(std::string(kind) + " " + std::string(name) + " " + std::to_string(bytes) + " " +
                        std::to_string(f.ApparentBytes) + " " + std::to_string(f.DiskBytes) + " " +
                        std::to_string(f.Device) + " " + std::to_string(f.Inode) + " " + std::to_string(f.Links) + " " +
                        std::to_string(f.Mode));
    }
};

// The lines without the subtree of the folder `name` (its Folder, everything in it, its
// end), wherever it is.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& name)
{
    std::vector<std::string> kept;
    int skipping = 0;
    for (const std::string& line : lines) {
        if (skipping == 0 && line.starts_with("D " + name + " ")) {
            skipping = 1;
            continue;
        }
        if (skipping > 0) {
            skipping += line.starts_with("D ") ? 1 : line.starts_with("E ") ? -1 : 0;
            continue;
        }
        kept.push_back(line);
    }
    return kept;
}

// The apparent size of everything below `root` as the scan counts it: files and links
// (a link's own size), each link of a file again, no dot folders.
int64_t ApparentTotal(const fs::path& root)
{
    int64_t total = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_symlink())
            total += static_cast<int64_t>(fs::read_symlink(it->path()).native().size());
        else if (it->is_regular_file())
            total += static_cast<int64_t>(it->file_size());
    }
    return total;
}

struct TTree {
    const char* Name;
    std::function<void(const fs::path&)> Make;
};

const TTree Trees[] = {
    {"wide",
     [](const fs::path& root) {
         // One folder of 3,000 files, shared between the workers, and 300 small ones.
         fs::create_directories(root / "big");
         for (int i = 0; i < 3000; ++i)
             MakeFile(root / "big" / ("file " + std::to_string(i)), static_cast<uintmax_t>(i) * 7 + 1);
         for (int i = 0; i < 300; ++i) {
             const fs::path folder = root / "many" / ("folder " + std::to_string(i));
             fs::create_directories(folder / "sub");
             MakeFile(folder / "a", static_cast<uintmax_t>(i));
             MakeFile(folder / "sub" / "b", 1000 + static_cast<uintmax_t>(i));
         }
     }},
    {"deep comb",
     [](const fs::path& root) {
         // 100 levels, each with 16 side folders waiting beside the way down: more folders
         // wait to be opened than the walk keeps descriptors for, and the sides of a
         // folder whose descriptor was closed are opened by several workers at once.
         fs::path level = root;
         for (int i = 0; i < 100; ++i) {
             for (int side = 0; side < 16; ++side) {
                 fs::create_directories(level / ("side " + std::to_string(side)));
                 MakeFile(level / ("side " + std::to_string(side)) / "f", static_cast<uintmax_t>(i + side));
             }
             MakeFile(level / "g", 3);
             level /= "d";
         }
         fs::create_directories(level);
     }},
    {"links",
     [](const fs::path& root) {
         fs::create_directories(root / "one");
         fs::create_directories(root / "two");
         fs::create_directories(root / "three/deeper");
         std::ofstream(root / "one/linked") << std::string(123456, 'x'); // blocks on disk, not sparse
         fs::create_hard_link(root / "one/linked", root / "two/linked");
         fs::create_hard_link(root / "one/linked", root / "three/deeper/linked");
         fs::create_symlink("../one/linked", root / "two/to-file");
         fs::create_directory_symlink("../three", root / "two/to-folder");
         fs::create_symlink("nowhere", root / "two/dangling");
         fs::create_symlink("self", root / "two/self");
         fs::create_directory_symlink("..", root / "three/deeper/up");
         ::mkfifo((root / "three/fifo").c_str(), 0644);
     }},
    {"unreadable",
     [](const fs::path& root) {
         // Unreadable and unsearchable folders, beside readable ones (all readable to root).
         for (const char* name : {"a", "locked", "b", "search-only", "c"}) {
             fs::create_directories(root / name / "inner");
             MakeFile(root / name / "inner" / "f", 4096);
             MakeFile(root / name / "g", 10);
         }
         fs::permissions(root / "locked", fs::perms::none);
         fs::permissions(root / "search-only", fs::perms::owner_exec);
     }},
};

class FolderWalkThreads : public ScanFolderTest {
protected:
    void TearDown() override
    {
        // Readable again, so that the temporary folder can be removed.
        std::error_code error;
        for (const char* name : {"locked", "search-only"})
            fs::permissions(Root() / name, fs::perms::owner_all, error);
    }

    std::vector<std::string> Stream(unsigned threads, const TScanOptions& base,
                                    std::function<void(std::string_view)> onFolder = {})
    {
        TScanOptions options = base;
        options.Threads = threads;
        TStreamSink sink;
        sink.OnFolder = std::move(onFolder);
        EXPECT_EQ(ScanIntoSink(RootPath(), sink, options), "");
        return sink.Lines;
    }

    std::vector<std::string> Text(unsigned threads)
    {
        TScanOptions options;
        options.Threads = threads;
        TTreeModel tree;
        ScanAndWait(RootPath(), tree, options);
        return TreeLines(tree);
    }
};

TEST_F(FolderWalkThreads, EightThreadsGiveWhatOneGives)
{
    for (const TTree& tree : Trees) {
        SCOPED_TRACE(tree.Name);
        for (const auto& entry : fs::directory_iterator(Root()))
            fs::remove_all(entry.path());
        tree.Make(Root());
        TScanOptions diskUsage;
        diskUsage.DiskUsage = true;
        for (const TScanOptions& options : {TScanOptions{}, diskUsage}) {
            const std::vector<std::string> one = Stream(1, options);
            ASSERT_FALSE(one.empty());
            for (const bool spares : {false, true}) {
                SCOPED_TRACE(spares ? "spares at work" : "spares asleep");
                TScanOptions threaded = options;
                threaded.SparesAlways = spares;
                EXPECT_EQ(Stream(8, threaded), one);
                // Far more threads than cores: a worker is often stopped between two steps.
                EXPECT_EQ(Stream(64, threaded), one);
            }
            if (!options.DiskUsage && std::string(tree.Name) != "unreadable") {
                EXPECT_EQ(one.back(), "E " + std::to_string(ApparentTotal(Root())) + " 0");
            }
        }
        EXPECT_EQ(Text(8), Text(1));
        TearDown();
    }
}

// With disk usage, an inode with several links is counted at its first link in the walk's
// order, however the workers' turns fall.
TEST_F(FolderWalkThreads, AHardLinkCountsAtItsFirstLinkInOrder)
{
    Trees[2].Make(Root());
    TScanOptions options;
    options.DiskUsage = true;
    const std::vector<std::string> lines = Stream(8, options);
    std::vector<int64_t> figures;
    for (const std::string& line : lines)
        if (line.starts_with("F linked "))
            figures.push_back(std::stoll(line.substr(9)));
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_GT(figures[0], 0);
    EXPECT_EQ(figures[1], 0);
    EXPECT_EQ(figures[2], 0);
}

// A folder removed while the workers may be in it: the rest of the tree is what a scan on
// one thread shows, and the scan ends normally.
TEST_F(FolderWalkThreads, AFolderRemovedDuringTheScan)
{
    const auto make = [this] {
        fs::create_directories(Root() / "trigger/deep");
        for (int i = 0; i < 200; ++i) {
            fs::create_directories(Root() / "trigger/deep/gone" / std::to_string(i) / "inner");
            MakeFile(Root() / "trigger/deep/gone" / std::to_string(i) / "empty", 0);
        }
        MakeFile(Root() / "trigger/deep/kept", 5000);
        MakeFile(Root() / "trigger/after", 70);
        MakeFile(Root() / "top", 9);
    };
    const auto removeGone = [this](std::string_view name) {
        if (name == "trigger")
            fs::remove_all(Root() / "trigger/deep/gone");
    };
    make();
    const std::vector<std::string> one = Without(Stream(1, {}, removeGone), "gone");
    for (const bool spares : {false, true}) {
        SCOPED_TRACE(spares ? "spares at work" : "spares asleep");
        TScanOptions options;
        options.SparesAlways = spares;
        make();
        EXPECT_EQ(Without(Stream(8, options, removeGone), "gone"), one);
    }
    EXPECT_EQ(one.back(), "E 5079 0");
}

} // namespace
