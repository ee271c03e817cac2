/*
 * Keeps the path of the open folders in step with the scan's calls, so that a folder whose listing
 * failed can be reported by its full path before the call goes on to the wrapped sink.
 */
#include "UnlistableFolders.h"

#include "CliFailure.h"

TUnlistableFolders::TUnlistableFolders(const char* command, TScanSink& inner)
    : FCommand(command)
    , FInner(inner)
{
}

void TUnlistableFolders::Root(std::string_view path, const TEntryFacts& facts)
{
    FPath.Root(path);
    FInner.Root(path, facts);
}

void TUnlistableFolders::File(std::string_view name, int64_t bytes, const TEntryFacts& facts)
{
    FInner.File(name, bytes, facts);
}

void TUnlistableFolders::Folder(std::string_view name, const TEntryFacts& facts)
{
    FPath.Enter(name);
    FInner.Folder(name, facts);
}

void TUnlistableFolders::FinishFolder(int64_t total, int listError)
{
    if (listError > 0)
        ReportFailure(FCommand, FPath.Path(), "cannot list the folder: " + SystemReason(listError));
    // Left only after the report, which needs the path still ending in this folder.
    FPath.Leave();
    FInner.FinishFolder(total, listError);
}
