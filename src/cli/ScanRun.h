#pragma once
#include <string>

class TScanSink;

// The folder as the folder chooser hands it to a scan: absolute, links not resolved,
// ending in "/".
std::string ScanPath(const std::string& dir);

// Scans `path` (as ScanPath gives it) on a scan thread and hands its changes to `sink` on
// this thread, in order (see TScanSink.h), running an event loop until the last change has
// been applied or a change has thrown (which ends the scan quietly). A QCoreApplication
// must exist. The tree command passes a TTreeApplier; an export can pass its own sink.
void RunScan(const std::string& path, TScanSink& sink);
