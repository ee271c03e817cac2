// The sink that names the folders a scan could not list: by their paths, only those with
// an errno, every change passed on unchanged.
#include "UnlistableFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <sstream>

namespace {

// The calls it receives, one text each.
class TCallLog final : public TScanSink {
public:
    // The log leaves out the TEntryFacts argument in each call, so comparing logs says nothing
    // about whether the facts were passed on.
    void Root(std::string_view path, const TEntryFacts&) override { Calls.push_back("Root " + std::string(path)); }
    void File(std::string_view name, int64_t bytes, const TEntryFacts&) override
    {
        Calls.push_back("File " + std::string(name) + " " + std::to_string(bytes));
    }
    void Folder(std::string_view name, const TEntryFacts&) override { Calls.push_back("Folder " + std::string(name)); }
    void FinishFolder(int64_t total, int listError) override
    {
        Calls.push_back("FinishFolder " + std::to_string(total) + " " + std::to_string(listError));
    }
    std::vector<std::string> Calls;
};

// Plays one small walk by hand, in which FinishFolder closes the folder opened last, then compares
// the text on std::cerr and the calls that reached the log.
TEST(UnlistableFolders, NamesEachFolderWithAnErrnoAndNoFolderKeptOutByRule)
{
    TCallLog log;
    TUnlistableFolders named("tree", log);
    std::ostringstream err;
    // err is a local, so std::cerr must get its old buffer back before the test returns; nothing
    // in between may leave early.
    std::streambuf* const saved = std::cerr.rdbuf(err.rdbuf());
    named.Root("/music/", {});
    named.File("a.mp3", 3, {});
    named.Folder("other fs", {});
    // The three rule codes are negative (-1, -2 and -3 in the log below), so they cannot be
    // mistaken for an errno, which is positive.
    named.FinishFolder(0, OtherFileSystem);
    named.Folder("proc", {});
    named.FinishFolder(0, KernelFileSystem);
    named.Folder("loop", {});
    named.FinishFolder(0, WalkLoop);
    // Alfa stays open while locked and gone come and go, so both messages must carry /music/Alfa/
    // and gone must not land below locked.
    named.Folder("Alfa", {});
    named.Folder("locked", {});
    named.FinishFolder(4096, EACCES);
    named.Folder("gone", {});
    named.FinishFolder(0, ENOENT);
    // Closes Alfa, then the root: error 0 prints nothing.
    named.FinishFolder(4096, 0);
    named.FinishFolder(3, 0);
    std::cerr.rdbuf(saved);

    EXPECT_EQ(err.str(), "kvastra-cli: tree: /music/Alfa/locked/: cannot list the folder: Permission denied\n"
                         "kvastra-cli: tree: /music/Alfa/gone/: cannot list the folder: No such file or directory\n");
    // On Linux EACCES is 13 and ENOENT is 2.
    const std::vector<std::string> passedOn = {
        "Root /music/",         "File a.mp3 3", "Folder other fs",   "FinishFolder 0 -1",   "Folder proc",
        "FinishFolder 0 -2",    "Folder loop",  "FinishFolder 0 -3", "Folder Alfa",         "Folder locked",
        "FinishFolder 4096 13", "Folder gone",  "FinishFolder 0 2",  "FinishFolder 4096 0", "FinishFolder 3 0"};
    EXPECT_EQ(log.Calls, passedOn);
}

} // namespace
