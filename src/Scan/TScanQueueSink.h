#pragma once
#include "Scan/TScanQueue.h"
#include "Scan/TScanSink.h"

// A sink on the scan thread that pushes each change into the queue, for a producer of
// changes other than the walk (an export read back): the main thread's sink gets them in
// the same order. A push throws TScanQueue::TCancelled once the main thread has stopped.
class TScanQueueSink final : public TScanSink {
public:
    explicit TScanQueueSink(TScanQueue& queue)
        : FQueue(queue)
    {
    }
    void Root(std::string_view path, const TEntryFacts& facts) override { FQueue.PushRoot(path, facts); }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        FQueue.PushFile(name, bytes, facts);
    }
    void Folder(std::string_view name, const TEntryFacts& facts) override { FQueue.PushFolder(name, facts); }
    void FinishFolder(int64_t total, int listError) override { FQueue.PushFinish(total, listError); }

private:
    TScanQueue& FQueue;
};
