#pragma once
// Folders for the removal tests: a scratch folder, a home trash inside it, and file
// systems of their own in a private mount namespace.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A scratch folder with XDG_DATA_HOME in it (so the home trash is ROOT/data/Trash).
class RemovalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kvastra-removal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        oldDataHome = old ? old : "";
        hadDataHome = old != nullptr;
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    }
    void TearDown() override
    {
        if (mountChild > 0) {
            kill(mountChild, SIGKILL);
            waitpid(mountChild, nullptr, 0);
        }
        if (hadDataHome)
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    fs::path HomeTrash() const { return root / "data/Trash"; }

    // Runs `script` (sh) in a child with a private mount namespace, which then waits;
    // returns the path through which this process sees `root` as the child does, or ""
    // when no namespace can be had (not root).
    std::string InMountNamespace(const std::string& script)
    {
        if (geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0)
            return {};
        const std::string ready = root.string() + "/.ready";
        const std::string all =
            "cd '" + root.string() + "' && " + script + " && touch '" + ready + "' && exec sleep 60";
        mountChild = fork();
        if (mountChild == 0) {
            execlp("unshare", "unshare", "-m", "--propagation", "private", "sh", "-c", all.c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(ready); ++i)
            usleep(10000);
        if (!fs::exists(ready))
            return {};
        return "/proc/" + std::to_string(mountChild) + "/root" + root.string();
    }

    fs::path root;
    std::string oldDataHome;
    bool hadDataHome = false;
    pid_t mountChild = -1;
};
