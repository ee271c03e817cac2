#pragma once
#include "ScanRun.h"

class TCliOutput;

// kvastra-cli tree --format ncdu: scans the source's folder, or reads its export, and writes the tree
// as scanned (or read) in ncdu's export format to `out` while the scan runs: nothing is kept but the
// stream. A QCoreApplication must exist. Throws TCliFailure when the output cannot be
// written (a failed write ends the scan) or the scan ends early (SourceFailure); the export is then closed
// as far as the scan got, and not committed.
void WriteNcduTree(const TScanSource& source, TCliOutput& out);
