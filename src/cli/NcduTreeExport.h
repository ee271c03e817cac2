#pragma once
#include "Scan/TScanOptions.h"

#include <string>

class TCliOutput;

// kvastra-cli tree --format ncdu: scans `path` (as AbsoluteFolder gives it) and writes the tree
// as scanned in ncdu's export format to `out` while the scan runs: nothing is kept but the
// stream. A QCoreApplication must exist. Throws TCliFailure when the output cannot be
// written (a failed write ends the scan) or the scan ends early; the export is then closed
// as far as the scan got, and not committed.
void WriteNcduTree(const std::string& path, TCliOutput& out, const TScanOptions& options);
