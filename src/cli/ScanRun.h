#pragma once
#include "SpinThread/TScanOptions.h"

#include <string>

class TScanSink;

// Scans `path` (absolute and ending in "/", as AbsoluteFolder gives it) on a scan thread and hands its changes to `sink` on
// this thread, in order (see TScanSink.h), running an event loop until the last change has
// been applied or a change has thrown. What ended the scan early (a change that threw, an
// error of the walk) is thrown again here. A QCoreApplication must exist. The tree command
// passes a TTreeApplier; an export or the report passes its own sink. When standard error
// is a terminal and `progress` holds, a progress line is drawn there (TScanProgress).
void RunScan(const std::string& path, TScanSink& sink, const TScanOptions& options = {}, bool progress = true);
