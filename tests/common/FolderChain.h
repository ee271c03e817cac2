#pragma once
// A chain of nested folders far deeper than PATH_MAX allows a path for, made and removed
// relative to each level, for the tests of what must not take one call or one descriptor
// per level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// `depth` nested folders named "d" below `root`, with a file `fileName` of `bytes` at the
// bottom.
inline void MakeFolderChain(const std::filesystem::path& root, int depth, const std::string& fileName, off_t bytes)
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
    const int file = ::openat(fd, fileName.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    const std::string data(static_cast<size_t>(bytes), 'x');
    ASSERT_EQ(::write(file, data.data(), data.size()), bytes);
    ::close(file);
    ::close(fd);
}

// Removes a chain of MakeFolderChain from the top when it goes: each level's child moves
// up in its place, which costs a few calls per level (rm -rf takes most of a minute on
// 20,000 levels).
class TFolderChainRemover {
public:
    TFolderChainRemover(std::filesystem::path root, std::string fileName)
        : FRoot(std::move(root))
        , FFileName(std::move(fileName))
    {
    }
    ~TFolderChainRemover()
    {
        const int fd = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        while (::renameat(fd, "d/d", fd, "next") == 0 && ::unlinkat(fd, "d", AT_REMOVEDIR) == 0 &&
               ::renameat(fd, "next", fd, "d") == 0) {
        }
        ::unlinkat(fd, ("d/" + FFileName).c_str(), 0);
        ::unlinkat(fd, "d", AT_REMOVEDIR);
        ::close(fd);
    }
    TFolderChainRemover(const TFolderChainRemover&) = delete;
    TFolderChainRemover& operator=(const TFolderChainRemover&) = delete;

private:
    std::filesystem::path FRoot;
    std::string FFileName;
};
