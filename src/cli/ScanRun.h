#pragma once
#include "ExportRead/FileListReader.h"
#include "Scan/TScanOptions.h"

#include <exception>
#include <string>

#include <optional>

class TCliFailure;
class TScanSink;
struct TCliOptions;
struct TCommandUsage;

// Where a command's tree comes from: the scan of a folder, an ncdu export read back
// (tree --from, treemap --from), or a file list of another engine (--from-list), which
// give the same changes.
struct TScanSource {
    std::string Path;        // the folder, absolute and ending in "/"; or the export or list ("-": standard input)
    std::string Name;        // as the user gave it, for messages
    bool FromExport = false; // Path names an export
    std::optional<TListFormat> FromList; // Path names a file list in this format
    TScanOptions Options;
};

// Scans `path` (absolute and ending in "/", as AbsoluteFolder gives it) on a scan thread and hands its changes to `sink` on
// this thread, in order (see TScanSink.h), running an event loop until the last change has
// been applied or a change has thrown. What ended the scan early (a change that threw, an
// error of the walk) is thrown again here. A QCoreApplication must exist. The tree command
// passes a TTreeApplier; an export or the report passes its own sink. When standard error
// is a terminal and `progress` holds, a progress line is drawn there (TScanProgress).
void RunScan(const std::string& path, TScanSink& sink, const TScanOptions& options = {}, bool progress = true);
// The same for either source: an export is read on the scan thread (a TExportError when it
// cannot be read), its changes applied here alike.
void RunScan(const TScanSource& source, TScanSink& sink, bool progress = true);

// The command line of the application object that a command makes for RunScan's event
// loop: the program's name alone. It must outlive the application object.
struct TCliAppArgs {
    int Argc = 1;
    char Name[12] = "kvastra-cli";
    char* Argv[2] = {Name, nullptr};
};

// Why a scan stopped before its end, for a failure message about its folder.
std::string ScanEndedEarly(const std::exception& error);
// What RunScan(source) threw, as a failure: "EXPORT: byte N: what" for an export that
// cannot be read, else the source's name and why it ended early.
TCliFailure SourceFailure(const TScanSource& source, const std::exception& error);

// The source a command's words name: the export of --from FILE or the list of --from-list
// FILE in --list-format's format (then no DIR may be given, nor -x, nor both), or the one
// DIR operand, with the scan options. None when they are wrong (a usage
// error printed, `status` 2) or DIR cannot be scanned (said on standard error, `status` 1).
std::optional<TScanSource> ScanSourceOf(const TCommandUsage& command, const TCliOptions& options, int& status);

// Whether `dir` names a folder that can be scanned; if not, says why on standard error
// ("kvastra-cli: COMMAND: DIR: reason").
bool CheckScanFolder(const char* command, const std::string& dir);
