#pragma once
// Folders for the removal tests: a scratch folder, a home trash inside it, and file
// systems of their own (PrivateMounts.h).
#include "PrivateMounts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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
        mounts.reset();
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

    // Runs `script` in `root` in a mount namespace of the test's own (PrivateMounts.h);
    // the path to `root` as the namespace shows it, or "" when none can be had.
    std::string InMountNamespace(const std::string& script)
    {
        if (!TPrivateMounts::Unavailable().empty())
            return {};
        mounts = std::make_unique<TPrivateMounts>("cd '" + root.string() + "' && " + script);
        if (!mounts->Ready()) {
            ADD_FAILURE() << "the mounts were not made: " << mounts->Error();
            return {};
        }
        return mounts->Inside(root.string());
    }

    fs::path root;
    std::string oldDataHome;
    bool hadDataHome = false;
    std::unique_ptr<TPrivateMounts> mounts;
};
