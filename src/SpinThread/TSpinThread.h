#pragma once
#include "Scan/TScanOptions.h"
#include "Scan/TScanQueue.h"

#include <QThread>

#include <cstdint>
#include <exception>
#include <string>

class TScanSink;

// The scan of one folder tree. The thread walks the folders depth first and adds up sizes;
// it never touches the tree. Its changes (see TScanSink.h for their sequence) go through
// an ordered, bounded TScanQueue to the main thread, which hands them to the sink in
// order, in batches, from its event loop (and so from modal loops and the message pump of
// the MPEG audio reading, which run the same events). The thread does not wait for each
// change; it sleeps only when the queue is full, and at its end until the main thread has
// applied its last change, so the end notification (finished()) follows the last change.
//
// Call sequence (S = scan thread, M = main thread):
//   M  TSpinThread scan(path, sink, options)   `sink` receives the changes (a TTreeApplier
//                                              for a tree window)
//   M  connect(finished), start()
//   S  run(): the walk (TFolderWalk): Root, File / Folder / FinishFolder, then the end; each change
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
// What the walk reads and what it leaves out: TFolderWalk.h.
class TSpinThread : public QThread {
    Q_OBJECT
public:
    // `path` must end in "/"; `sink` must outlive this object.
    TSpinThread(std::string path, TScanSink& sink, const TScanOptions& options = {}, QObject* parent = nullptr);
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
    void ServeChanges();

    const std::string FPath;
    const TScanOptions FOptions;
    TScanSink& FSink;
    TScanQueue FQueue;
    std::exception_ptr FWalkError; // written by the scan thread before it ends
};
