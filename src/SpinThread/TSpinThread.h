#pragma once
#include "ExportRead/FileListReader.h"
#include "Scan/TScanOptions.h"
#include "Scan/TScanQueue.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

class TScanSink;

// The scan of one folder tree. The thread walks the folders depth first (their listing
// shared with the walk's worker threads) and adds up sizes; it never touches the tree. Its changes (see TScanSink.h for their sequence) go through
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
// This hand-off gives every outcome that a strictly synchronous one (the scan thread
// waiting while the main thread applies each change) gives under some timing of the two
// threads, and no other: the argument is in docs/DESIGN.md ("Why the hand-off is exact").
//
// What the walk reads and what it leaves out: TFolderWalk.h. The thread may run another
// producer of the same changes instead of the walk: an ncdu export read back
// (ExportRead/NcduExportReader.h), served to the sink alike.
class TSpinThread : public QThread {
    Q_OBJECT
public:
    // What the thread runs: it pushes a scan's changes into the queue, in their order, and
    // returns after the last (or throws: TCancelled once stopped, or its error).
    using TProducer = std::function<void(TScanQueue& queue)>;
    // The walk of `path`, which must end in "/".
    static TProducer FolderWalk(std::string path, const TScanOptions& options);
    // The reading of the ncdu export `file` ("-": standard input), counted by `options`; a
    // file that cannot be read ends the scan with its TExportError.
    static TProducer ExportReading(std::string file, const TScanOptions& options);
    // The reading of the file list `file` ("-": standard input) in `format`, its tree then
    // replayed (ExportRead/FileListReader.h); a list that cannot be read ends the scan with
    // its TExportError before any change.
    static TProducer ListReading(std::string file, TListFormat format, const TScanOptions& options);

    // Scans `path` (ending in "/"); `sink` must outlive this object.
    TSpinThread(std::string path, TScanSink& sink, const TScanOptions& options = {}, QObject* parent = nullptr);
    TSpinThread(TProducer producer, TScanSink& sink, QObject* parent = nullptr);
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

    const TProducer FProducer;
    TScanSink& FSink;
    TScanQueue FQueue;
    std::exception_ptr FWalkError; // written by the scan thread before it ends
    // Set by the scan thread last, read by the main thread once the thread has ended: the
    // ordering of everything the scan thread did before its end with what the main thread
    // does after, said in the language's own terms (QThread's end and wait() are built on
    // Qt's own locks, which a race detector cannot see).
    std::atomic<bool> FRunEnded{false};
};
