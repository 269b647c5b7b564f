// The queue that takes a frame request through its I/O stage and then its CPU stage.
#pragma once

#include <HostSDK/Results.h>
#include <zebcore/Guid.h>
#include <zebcore/Threads.h>

namespace Ost {

class DecodeRequest : public std::enable_shared_from_this<DecodeRequest> {
public:
    using Completion = std::function<void(Status)>;

    // Ok: the completion is called once, from any thread, perhaps before this returns. NothingToRead: the
    // CPU stage may run at once. A failure ends the request, whether or not the completion was called.
    virtual Status InitiateIO(Completion completion) = 0;
    // How much each stage costs, relative to other requests; the base's are the same for every request.
    virtual int32_t IOWeight() const { return 1; }
    virtual int32_t CPUWeight() const { return 1; }
    // Runs only after an I/O stage that didn't fail, and only if the request wasn't cancelled by then.
    virtual Status DoCPUProcessing() = 0;

    // Cancelling calls CancelIO while the I/O stage runs, CancelDecode while the CPU stage runs, and Cancel
    // for a request that waits for either, or whose CPU stage will not run. Any thread may call them.
    virtual Status Cancel() { return Status::Cancelled; }
    virtual Status CancelDecode() = 0;
    virtual Status CancelIO() { return Status::Cancelled; }
    // Whether this request goes before the other; the base's puts none before another.
    virtual bool Compare(const std::shared_ptr<DecodeRequest>& /*other*/) const { return false; }

    virtual ~DecodeRequest() = default;
};

class IdentifiedDecodeRequest : public DecodeRequest {
public:
    // Equal for requests that produce the same frame.
    virtual void GetIdentifier(zebcore::utility::Guid* identifier) const = 0;
    // Told of a request with the same identifier that ended with the status; the base's does nothing.
    virtual void
    PreviouslyCompletedRequestWithSameIdentifier(const std::shared_ptr<IdentifiedDecodeRequest>& /*request*/,
                                                 int32_t /*status*/)
    {}
};

// I/O stages start in the order added. The queue keeps a request alive until its stages have ended; letting
// go of the queue doesn't wait for that. The operations stand in the order of the host's own, except that
// the host has one more between Cancel and Flush, which the importer never calls.
class IdentifiedDecodeQueue {
public:
    // A request is merged into an earlier one of the same identifier that is still to deliver, and dropped.
    // A failure has bit 31 set.
    virtual Status Add(std::shared_ptr<IdentifiedDecodeRequest> request) = 0;
    virtual Status Cancel(const zebcore::utility::Guid* identifier) = 0;
    // Cancels every request.
    virtual void Flush() = 0;
    // Waits until every request has ended and been released. Takes requests again afterwards.
    virtual void Stop() = 0;

    virtual ~IdentifiedDecodeQueue() = default;
};

// CPU stages run on the executor. A queue without one runs them one at a time, in the order added, on the
// shared CPU-bound executor. The meaning of the three settings is the host's; the importer passes
// (-1, -2, false).
std::shared_ptr<IdentifiedDecodeQueue> CreateIdentifiedDecodeQueue(zebcore::threads::ExecutorPtr executor,
                                                                   int32_t firstSetting,
                                                                   int32_t secondSetting, bool thirdSetting);

} // namespace Ost
