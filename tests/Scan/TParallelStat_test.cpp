// Two threads stat one folder's entries: every entry gets exactly what lstat says of it,
// whatever the batch's size and however the two threads' turns fall.
#include "Scan/TParallelStat.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(ParallelStat, EveryEntryGetsItsOwnFactsAtEverySize)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    // Files of distinct sizes, a folder, a link to nothing, and names that do not exist.
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) {
        const std::string name = "f" + std::to_string(i);
        switch (i % 7) {
        case 3:
            fs::create_directory(root / name);
            break;
        case 5:
            fs::create_symlink("nowhere" + std::to_string(i), root / name);
            break;
        case 6:
            break; // missing
        default:
            std::ofstream(root / name).close();
            fs::resize_file(root / name, 1000 + i);
        }
        names.push_back(name);
    }
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);

    TParallelStat stat;
    // Below the shared size, just above it, and large; many rounds, so that the helper
    // joins early, late and not at all.
    for (size_t count :
         {size_t(1), TParallelStat::SharedFrom, TParallelStat::SharedFrom + 1, size_t(256), names.size()}) {
        for (int round = 0; round < 40; ++round) {
            std::vector<TStatResult> results(count);
            for (TStatResult& result : results)
                result.Error = -1; // not written
            stat.StatAll(fd, pointers.data(), count, results.data());
            const std::vector<TStatResult> seen = results; // as they were when it returned
            for (size_t i = 0; i < count; ++i) {
                SCOPED_TRACE(names[i] + ", " + std::to_string(count) + " entries");
                struct stat st {};
                if (fstatat(fd, pointers[i], &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    EXPECT_EQ(seen[i].Error, ENOENT);
                    continue;
                }
                ASSERT_EQ(seen[i].Error, 0);
                EXPECT_EQ(seen[i].Facts.Inode, st.st_ino);
                EXPECT_EQ(seen[i].Facts.Mode, st.st_mode);
                EXPECT_EQ(seen[i].Facts.ApparentBytes, st.st_size);
                EXPECT_EQ(seen[i].Facts.Device, st.st_dev);
            }
        }
    }
    close(fd);
}

// Batches just large enough to be shared, back to back: the caller at times finishes one
// alone before the helper wakes, and the helper must then leave that batch be rather than
// stat into it (its arrays are gone, and the caller is on the next batch). The batches
// alternate between two folders of distinct sizes, so that a result written into the
// wrong batch shows even where the allocator hands out the same array again.
TEST(ParallelStat, BackToBackSmallBatchesEachGetTheirOwnFolder)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    constexpr size_t count = TParallelStat::SharedFrom;
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back("f" + std::to_string(i));
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    int fds[2];
    for (int folder = 0; folder < 2; ++folder) {
        const fs::path path = root / std::to_string(folder);
        fs::create_directory(path);
        for (size_t i = 0; i < count; ++i) {
            std::ofstream(path / names[i]).close();
            fs::resize_file(path / names[i], 1000 * (folder + 1) + i);
        }
        fds[folder] = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fds[folder], 0);
    }

    // The helper may run on two cores, the caller on one of them, and the caller does work
    // of its own between batches, as the walk lists the next folder: the helper then at
    // times wakes only after the caller has finished a batch alone, and a helper that went
    // on into it would take entries of the next one. Rare enough that it takes many batches.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    if (cpus.size() < 2)
        GTEST_SKIP() << "one core: no helper thread";
    const auto pin = [](std::initializer_list<int> on) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : on)
            CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
    };
    pin({cpus[0], cpus[1]});
    TParallelStat stat;
    pin({cpus[0]});
    int wrong = 0;
    for (int batch = 0; batch < 100000 && wrong < 10; ++batch) {
        const int folder = batch % 2;
        std::vector<TStatResult> results(count);
        for (TStatResult& result : results)
            result.Error = -1; // not written
        stat.StatAll(fds[folder], pointers.data(), count, results.data());
        struct stat st {};
        for (size_t i = 0; i < count; ++i)
            fstatat(fds[folder], pointers[i], &st, AT_SYMLINK_NOFOLLOW);
        for (size_t i = 0; i < count; ++i) {
            const int64_t expected = 1000 * (folder + 1) + static_cast<int64_t>(i);
            if (results[i].Error != 0 || results[i].Facts.ApparentBytes != expected) {
                ADD_FAILURE() << "batch " << batch << ", entry " << i << ": error " << results[i].Error << ", "
                              << results[i].Facts.ApparentBytes << " bytes, not " << expected;
                ++wrong;
            }
        }
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    close(fds[0]);
    close(fds[1]);
}
