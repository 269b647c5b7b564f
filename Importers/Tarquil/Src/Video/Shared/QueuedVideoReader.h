// What the readers of compressed video have in common: their asynchronous requests go through one of the
// host's decode queues, which merges and cancels them by identifier.
#pragma once

#include "QTNativeReader.h"

#include <Ostrel/DecodeQueue.h>

namespace Tarquil {

using DecodeQueuePtr = std::shared_ptr<Ost::IdentifiedDecodeQueue>;

// Every reader's queue is made with the same settings. An empty executor leaves the CPU stages to the host.
DecodeQueuePtr CreateDecodeQueue(zebcore::threads::ExecutorPtr executor);

class QueuedVideoReader : public QTNativeReader {
public:
    using QTNativeReader::QTNativeReader;

    void PrepareAsyncIO() override;
    // Without a queue these do nothing. Stopping waits for the requests that are under way.
    HostResult CancelAsyncIO(const imSourceVideoRec& request) override;
    HostResult StopAsyncIO() override;

protected:
    // Asked once, under the reader lock. The queue then serves for the reader's life.
    virtual DecodeQueuePtr MakeDecodeQueue() = 0;
    // Null until PrepareAsyncIO has run.
    DecodeQueuePtr GetDecodeQueue() const;

    // The request's first format, at the clip's own size unless it states one.
    FrameFormat GetOutputFormat(const imSourceVideoRec& request) const;

private:
    DecodeQueuePtr mDecodeQueue;
};

} // namespace Tarquil
