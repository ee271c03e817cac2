#pragma once
#include "Scan/TScanOptions.h"

#include <exception>
#include <string>

class TScanSink;

// Scans `path` (absolute and ending in "/", as AbsoluteFolder gives it) on a scan thread and hands its changes to `sink` on
// this thread, in order (see TScanSink.h), running an event loop until the last change has
// been applied or a change has thrown. What ended the scan early (a change that threw, an
// error of the walk) is thrown again here. A QCoreApplication must exist. The tree command
// passes a TTreeApplier; an export or the report passes its own sink. When standard error
// is a terminal and `progress` holds, a progress line is drawn there (TScanProgress).
void RunScan(const std::string& path, TScanSink& sink, const TScanOptions& options = {}, bool progress = true);

// The command line of the application object that a command makes for RunScan's event
// loop: the program's name alone. It must outlive the application object.
struct TCliAppArgs {
    int Argc = 1;
    char Name[12] = "kvastra-cli";
    char* Argv[2] = {Name, nullptr};
};

// Why a scan stopped before its end, for a failure message about its folder.
std::string ScanEndedEarly(const std::exception& error);

// Whether `dir` names a folder that can be scanned; if not, says why on standard error
// ("kvastra-cli: COMMAND: DIR: reason").
bool CheckScanFolder(const char* command, const std::string& dir);
