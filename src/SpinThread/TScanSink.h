#pragma once
#include <cstdint>
#include <string_view>

// What receives a scan's changes, on the main thread, one call per change, strictly in the
// order the walk found them. The tree window's tree is one receiver (TTreeApplier); a
// command-line export can be another.
//
// The calls of one scan form a well-nested sequence, depth first:
//   Root(path)                          once, first; the root becomes the open folder
//   File(name, bytes)                   a file (or any entry that is no folder) of the open
//                                       folder, with its exact size in bytes
//   Folder(name)                        a folder of the open folder; it becomes the open folder
//     ... its entries ...
//   FinishFolder(total, unlistable)     the open folder is done: `total` is the exact sum of
//                                       the sizes of every file below it (saturating at
//                                       INT64_MAX); `unlistable` when it could not be listed
//                                       (then total is 0 and it had no entries); its parent
//                                       is the open folder again. The root's FinishFolder is
//                                       the last call.
// A scan that ends early (stopped, or ended by an error) leaves folders open: their
// FinishFolder never comes. Names are the entries' names as the folder lists them (no
// path); the views passed are valid for the call only.
//
// A call that throws ends the scan: no further call is made, the changes still waiting
// are dropped and the walk is asked to stop.
class TScanSink {
public:
    virtual ~TScanSink() = default;
    virtual void Root(std::string_view path) = 0;
    virtual void File(std::string_view name, int64_t bytes) = 0;
    virtual void Folder(std::string_view name) = 0;
    virtual void FinishFolder(int64_t total, bool unlistable) = 0;
};

// a + b for sizes and totals (both >= 0), saturating at INT64_MAX: sparse files can claim
// sizes whose sum passes 2^63.
inline int64_t AddSizes(int64_t a, int64_t b)
{
    int64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}
