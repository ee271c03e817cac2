/*
 * Runs a producer of scan changes on a thread of its own and serves what it queues to a sink on
 * the thread this object belongs to. The producer is a folder walk, an export reading, a list
 * reading or one the caller supplies. run() calls it, keeps its error and closes the queue; the
 * queue's wake-ups come back as posted calls of ServeChanges, so the receiving thread must run an
 * event loop. Stopping cancels the queue, and TCancelled then unwinds the producer.
 */
#include "SpinThread/TSpinThread.h"

#include "ExportRead/NcduExportReader.h"
#include "ExportRead/TExportInput.h"
#include "Scan/TFolderWalk.h"
#include "Scan/TScanQueueSink.h"

TSpinThread::TProducer TSpinThread::FolderWalk(std::string path, const TScanOptions& options)
{
    return [path = std::move(path), options](TScanQueue& queue) {
        TFolderWalk walk(path, options, queue);
        walk.Run();
    };
}

TSpinThread::TProducer TSpinThread::ExportReading(std::string file, const TScanOptions& options)
{
    return [file = std::move(file), options](TScanQueue& queue) {
        TExportFile input(file);
        // A pipe may keep a read waiting: meanwhile the changes read so far are posted, and
        // a stop ends the wait.
        input.SetWaitHook([&queue] {
            if (queue.Cancelled())
                throw TScanQueue::TCancelled();
            queue.Boundary();
        });
        TScanQueueSink sink(queue);
        ReadNcduExport(input, sink, options, [&queue] { queue.Boundary(); });
    };
}

TSpinThread::TProducer TSpinThread::ListReading(std::string file, TListFormat format, const TScanOptions& options)
{
    return [file = std::move(file), format, options](TScanQueue& queue) {
        TExportFile input(file);
        // Posts nothing, unlike the export's hook: the list's changes start only once it is read.
        input.SetWaitHook([&queue] {
            if (queue.Cancelled())
                throw TScanQueue::TCancelled();
        });
        TScanQueueSink sink(queue);
        ReadFileList(input, format, sink, options, [&queue] {
            if (queue.Cancelled())
                throw TScanQueue::TCancelled();
            queue.Boundary();
        });
    };
}

TSpinThread::TSpinThread(std::string path, TScanSink& sink, const TScanOptions& options, QObject* parent)
    : TSpinThread(FolderWalk(std::move(path), options), sink, parent)
{
}

TSpinThread::TSpinThread(TProducer producer, TScanSink& sink, QObject* parent)
    : QThread(parent)
    , FProducer(std::move(producer))
    , FSink(sink)
    , FQueue(
          [](void* self) {
              // Queued, so the sink is called in this object's thread and not in the one that
              // wakes it.
              QMetaObject::invokeMethod(static_cast<TSpinThread*>(self), &TSpinThread::ServeChanges,
                                        Qt::QueuedConnection);
          },
          this)
{
}

TSpinThread::~TSpinThread()
{
    // The thread uses FProducer and FQueue, so it must end before they are destroyed.
    Stop();
}

void TSpinThread::RequestStop()
{
    FQueue.Cancel();
}

void TSpinThread::Stop()
{
    // Cancelling comes first: while wait() blocks, nothing is served, and a scan thread sleeping
    // on a full queue would never end.
    RequestStop();
    wait();
    (void)FRunEnded.load(std::memory_order_acquire);
}

void TSpinThread::ServeChanges()
{
    FQueue.Serve(FSink);
}

void TSpinThread::run()
{
    try {
        FProducer(FQueue);
    } catch (const TScanQueue::TCancelled&) {
        // Stopped, or a change failed: the end notification still follows.
    } catch (...) {
        // An error of the walk (or of the export) ends the scan; the end notification still follows.
        FWalkError = std::current_exception();
    }
    FQueue.Close();
    FRunEnded.store(true, std::memory_order_release);
}

std::exception_ptr TSpinThread::Error() const
{
    (void)FRunEnded.load(std::memory_order_acquire);
    // A failed change takes precedence over the producer's error; run() does not store TCancelled.
    return FQueue.Error() ? FQueue.Error() : FWalkError;
}
