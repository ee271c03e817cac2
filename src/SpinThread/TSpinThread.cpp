#include "SpinThread/TSpinThread.h"

#include "Scan/TFolderWalk.h"

TSpinThread::TSpinThread(std::string path, TScanSink& sink, const TScanOptions& options, QObject* parent)
    : QThread(parent)
    , FPath(std::move(path))
    , FOptions(options)
    , FSink(sink)
    , FQueue(
          [](void* self) {
              QMetaObject::invokeMethod(static_cast<TSpinThread*>(self), &TSpinThread::ServeChanges,
                                        Qt::QueuedConnection);
          },
          this)
{
}

TSpinThread::~TSpinThread()
{
    Stop();
}

void TSpinThread::RequestStop()
{
    FQueue.Cancel();
}

void TSpinThread::Stop()
{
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
        TFolderWalk walk(FPath, FOptions, FQueue);
        walk.Run();
    } catch (const TScanQueue::TCancelled&) {
        // Stopped, or a change failed: the end notification still follows.
    } catch (...) {
        // An error of the walk ends the scan; the end notification still follows.
        FWalkError = std::current_exception();
    }
    FQueue.Close();
    FRunEnded.store(true, std::memory_order_release);
}

std::exception_ptr TSpinThread::Error() const
{
    (void)FRunEnded.load(std::memory_order_acquire);
    return FQueue.Error() ? FQueue.Error() : FWalkError;
}
