#pragma once
#include "Scan/OpenFolderPath.h"
#include "Scan/TScanSink.h"

#include <cstdint>
#include <string>

// A scan's figures so far, kept as its changes pass on, unchanged, to the sink it wraps:
// the files and folders entered (the root not counted), the bytes of the files (the
// figures the scan counts for them, saturating), the path of the folder being read, and,
// once the root is finished, the scan's total. For a window's progress line, read between
// two changes.
class TScanTally final : public TScanSink {
public:
    explicit TScanTally(TScanSink& inner)
        : FInner(inner)
    {
    }

    void Root(std::string_view path, const TEntryFacts& facts) override
    {
        FPath.Root(path);
        FRootPath = path;
        FInner.Root(path, facts);
    }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        ++FFiles;
        FBytes = AddSizes(FBytes, bytes > 0 ? bytes : 0);
        FInner.File(name, bytes, facts);
    }
    void Folder(std::string_view name, const TEntryFacts& facts) override
    {
        ++FFolders;
        FPath.Enter(name);
        FInner.Folder(name, facts);
    }
    void FinishFolder(int64_t total, int listError) override
    {
        FPath.Leave();
        if (!FPath.AnyOpen()) {
            FFinished = true;
            FTotal = total;
        }
        FInner.FinishFolder(total, listError);
    }

    uint64_t Files() const { return FFiles; }
    uint64_t Folders() const { return FFolders; }
    uint64_t Entries() const { return FFiles + FFolders; }
    int64_t Bytes() const { return FBytes; }
    // The open folder's path, ending in "/"; empty before the root and after its end.
    const std::string& OpenFolder() const { return FPath.Path(); }
    // The root's path as the scan was given it.
    const std::string& RootPath() const { return FRootPath; }
    // Whether the root's FinishFolder has come, and the total it gave (the root's size).
    bool Finished() const { return FFinished; }
    int64_t Total() const { return FTotal; }

private:
    TScanSink& FInner;
    TOpenFolderPath FPath;
    std::string FRootPath;
    uint64_t FFiles = 0;
    uint64_t FFolders = 0;
    int64_t FBytes = 0;
    bool FFinished = false;
    int64_t FTotal = 0;
};
