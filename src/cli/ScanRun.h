#pragma once
#include <string>

class TScanSink;

// Scans `path` (absolute and ending in "/", as AbsoluteFolder gives it) on a scan thread and hands its changes to `sink` on
// this thread, in order (see TScanSink.h), running an event loop until the last change has
// been applied or a change has thrown. What ended the scan early (a change that threw, an
// error of the walk) is thrown again here. A QCoreApplication must exist. The tree command passes a TTreeApplier; an export can pass its own sink.
void RunScan(const std::string& path, TScanSink& sink);

// Whether `dir` names a folder that can be scanned; if not, says why on standard error
// ("kvastra-cli: COMMAND: DIR: reason").
bool CheckScanFolder(const char* command, const std::string& dir);
