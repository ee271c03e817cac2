#pragma once
#include "SpinThread/TScanQueue.h"
#include "SpinThread/TTreeApplier.h"

#include <QThread>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class TScanSink;
class TTreeModel;

// The scan of one folder tree. The thread walks the folders depth first and adds up sizes;
// it never touches the tree. Its changes (see TScanSink.h for their sequence) go through
// an ordered, bounded TScanQueue to the main thread, which hands them to the sink in
// order, in batches, from its event loop (and so from modal loops and the message pump of
// the MPEG audio reading, which run the same events). The thread does not wait for each
// change; it sleeps only when the queue is full, and at its end until the main thread has
// applied its last change, so the end notification (finished()) follows the last change.
//
// Call sequence (S = scan thread, M = main thread):
//   M  TSpinThread scan(path, tree)     or (path, sink): the receiver of the changes
//   M  connect(finished), start()
//   S  run(): Root, then the walk's File / Folder / FinishFolder, then the end; each change
//      is pushed without waiting, unless the queue is full
//   M  (per posted wake-up) the sink gets the changes waiting, for a few milliseconds at most
//   S  run() returns once M has applied the last change
//   M  finished() arrives: every change has been applied
//   M  RequestStop() / a change that throws: no change is applied after it; the walk ends
//      at its next change; finished() follows
//   M  Stop() / ~TSpinThread: RequestStop, then waits for the thread
//
// Every outcome is one that a strictly synchronous hand-off (the scan thread waits while
// the main thread applies each change) gives under some timing of the two threads. The
// main thread applies the same changes in the same order, each as its own tree operation
// between two event-loop dispatches; the only difference is how far the walk has got in
// the meantime, which the main thread cannot observe: the walk never reads the tree, and
// its changes depend only on the file system. When the main thread stops the scan, or a
// change fails, after it has applied n changes, the changes after the n-th are dropped,
// exactly as if the synchronous walk had seen the stop request, or the error, while it
// waited for change n. A command that deletes or relabels an open folder between two
// changes meets the same tree as with the synchronous hand-off (the changes after it have
// not been applied), and the applier drops or relabels in both cases alike. The walk may
// have read the file system further ahead than the tree shows; a listing read ahead in
// batches does that too, and a change of the file system during a scan (by a command or
// by another program) is unordered with the walk in both designs.
//
// The walk does what the kernel needs and no more: each folder is opened relative to its
// parent's descriptor, read whole in large getdents64 batches before the walk goes down,
// checked once with fstat (for a link back into the walk), and its files' sizes are asked
// with statx for the size alone. An entry whose type (d_type) says folder is not stat-ed
// at all; a link or an entry of unknown type is stat-ed through the link: a link to a
// folder is walked like a folder, a link to a file counts with its target's size, a link
// leading nowhere is a file of 0 bytes. A folder link into the current walk is shown as an
// unlistable folder of 0 bytes.
class TSpinThread : public QThread {
    Q_OBJECT
public:
    // `path` must end in "/"; `tree` (or `sink`) must outlive this object.
    TSpinThread(std::string path, TTreeModel& tree, QObject* parent = nullptr);
    TSpinThread(std::string path, TScanSink& sink, QObject* parent = nullptr);
    ~TSpinThread() override;

    // Main thread. No change is applied after RequestStop; the walk ends soon after.
    void RequestStop();
    // RequestStop, then waits for the thread to end.
    void Stop();
    // Main thread, once the thread has finished: what ended the scan early (a change that
    // threw, or an error of the walk), or null; a stop request is no error. The window lets
    // such a scan end quietly; kvastra-cli reports it.
    std::exception_ptr Error() const;

protected:
    void run() override; // Execute

private:
    TSpinThread(std::string path, std::unique_ptr<TTreeApplier> applier, TScanSink* sink, QObject* parent);
    void ServeChanges();
    // The folder `folderName` in the open folder `parentFd` (AT_FDCWD and the whole path
    // for the root); returns its total.
    int64_t ScanFolder(int parentFd, const char* folderName, size_t depth);
    bool IsAncestor(dev_t device, ino_t inode) const;

    const std::string FPath;
    std::unique_ptr<TTreeApplier> FTreeApplier; // when scanning into a tree model
    TScanSink& FSink;
    TScanQueue FQueue;
    // Scan thread: device and inode of the folders on the current walk, and per depth a
    // buffer for a whole folder's directory entries.
    std::vector<std::pair<dev_t, ino_t>> FAncestors;
    std::vector<std::vector<char>> FEntryBuffers;
    std::exception_ptr FWalkError; // written by the scan thread before it ends
};
