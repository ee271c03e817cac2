#pragma once
#include "Scan/OpenFolderPath.h"

#include "Scan/TScanSink.h"

// Passes every change of a scan on to the sink it wraps, unchanged, and names each folder
// that could not be listed (FinishFolder's listError > 0: access denied, vanished) on
// standard error, one line each as it is finished:
//   kvastra-cli: COMMAND: /path/of/the/folder/: cannot list the folder: Permission denied
// A folder that the scan's rules keep out (listError < 0: another file system with -x, a
// kernel file system, a loop) is no error and is not named. The tree still shows such a
// folder, as 0 bytes with no entries; the command goes on.
class TUnlistableFolders final : public TScanSink {
public:
    TUnlistableFolders(const char* command, TScanSink& inner);

    void Root(std::string_view path, const TEntryFacts& facts) override;
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void Folder(std::string_view name, const TEntryFacts& facts) override;
    void FinishFolder(int64_t total, int listError) override;

private:
    const char* FCommand;
    TScanSink& FInner;
    TOpenFolderPath FPath;
};
