#pragma once
// An ncdu JSON export (format 1.0 to 1.2, as ncdu -o, gdu -o and kvastra-cli tree --format
// ncdu write it, plain or gzip-compressed) replayed as the changes of a scan of the tree it
// holds, so that every receiver of a scan (the tree, the text tree, the export again, the
// treemap's size tree) works from it unchanged.
//
// The document is [1, MINOR, {metadata}, ROOT]; a folder is an array of its description (an
// object) followed by its entries, a file an object. The changes are those a scan of the
// same tree with the same options would give (TFolderWalk.h, TScanSink.h):
// - the root's name is its path; it gets a final "/" as a scanned folder's path has;
// - a file's figure is its "asize" (0 for a device, FIFO or socket when "mode" says so),
//   or with DiskUsage its "dsize", an inode with more than one link ("hlnkc", or "nlink"
//   above 1) counted once per ("dev", "ino"); an entry without "dev" is on its folder's
//   device, as ncdu writes it;
// - a folder's total is the sum of its entries' figures (AddSizes), with DiskUsage plus
//   its own "dsize"; folders whose names begin with "." are left out unless DotFolders or
//   DiskUsage;
// - a folder marked "read_error" without entries finishes with EACCES (the export does not
//   say why it could not be listed; access denied is the usual reason), one marked
//   "excluded" with KernelFileSystem ("kernfs") or OtherFileSystem (any other reason:
//   "otherfs", "othfs", a pattern the writer was told to leave out), and 0 bytes; a file
//   marked "excluded" is a file of 0 bytes. A folder that has entries is listed whatever it is marked.
// - names are passed as the export holds them: ncdu writes a name's stray non-UTF-8 bytes
//   raw, and they are passed raw; a "\ufffd" is the character U+FFFD.
// The entries' facts carry what the export says ("asize", "dsize", "dev", "ino", "nlink",
// "mode"; a file without "mode" is regular unless "notreg"), so that the export written
// again from them says the same.
//
// The export is read once, front to back, a chunk at a time: nothing is kept but the
// folders open and, with DiskUsage, the inodes with links counted. A document that is no
// export, is malformed or ends early throws TExportError "FILE: byte N: what" at the byte
// where it went wrong: the sink has had the changes before it, but never the root's
// FinishFolder, which comes only once the whole document has been read.
//
// `beforeRead` (if set) is called before each chunk is read, which may wait (a pipe): the
// scan thread posts the changes waiting then (TScanQueue::Boundary).

#include "Scan/TScanOptions.h"

#include <functional>

class TExportInput;
class TScanSink;

void ReadNcduExport(TExportInput& input, TScanSink& sink, const TScanOptions& options = {},
                    const std::function<void()>& beforeRead = {});
