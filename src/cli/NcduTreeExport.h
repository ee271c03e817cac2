#pragma once
#include "SpinThread/TScanOptions.h"

#include <optional>
#include <string>

// kvastra-cli tree --format ncdu: scans `path` (as AbsoluteFolder gives it) and writes the tree
// as scanned in ncdu's export format to `output`, or to standard output, while the scan
// runs: nothing is kept but the stream. A QCoreApplication must exist. Returns the exit
// status: 0, or 1 when the output could not be written (named on standard error).
int WriteNcduTree(const std::string& path, const std::optional<std::string>& output, const TScanOptions& options);
