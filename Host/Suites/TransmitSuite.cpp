/*
 * Keeps one process-wide table of transmit instances with their callbacks, and passes the frames
 * they push on to subscribers in the host. An instance registers with a callback;
 * RequestTransmitFrames runs the registered callbacks, and PushVideo turns what an instance
 * delivers into broadcast frames. The table is read and changed under the mutex, while PushVideo
 * sends after its registration check has released it.
 */
#include "HostConfiguration.h"
#include "HostTransmit.h"
#include "SuiteTables.h"

#include <map>

namespace Host {

namespace {

struct Transmitter {
    std::recursive_mutex mutex; // a callback may use the suite
    std::map<const tmInstance*, std::function<void()>> instances;
    Broadcast<TransmittedFrame> frames;
};

Transmitter& TheTransmitter()
{
    // Allocated and not deleted, so the table and the broadcast stay usable while other statics
    // are destroyed at exit.
    static auto& transmitter = *new Transmitter;
    return transmitter;
}

bool IsRegistered(const tmInstance* instance)
{
    const std::scoped_lock lock(TheTransmitter().mutex);
    return TheTransmitter().instances.contains(instance);
}

Status RegisterInstance(const tmInstance* instance, TransmitInvocationSuite::FrameWanted* callback,
                        void* context)
{
    if (!instance || !callback) return Status::Failed;
    const std::scoped_lock lock(TheTransmitter().mutex);
    // emplace leaves an existing entry alone, so registering the same pointer twice fails and the
    // first callback stays in force.
    const bool isNew = TheTransmitter().instances.emplace(instance, [=] { callback(context); }).second;
    return isNew ? Status::Ok : Status::Failed;
}

Status UnregisterInstance(const tmInstance* instance)
{
    const std::scoped_lock lock(TheTransmitter().mutex);
    return TheTransmitter().instances.erase(instance) != 0 ? Status::Ok : Status::NotFound;
}

Status CountVideoOutputs(const tmInstance* instance, uint32_t* count)
{
    if (!IsRegistered(instance)) return Status::NotFound;
    *count = GetConfiguration().transmitOutputCount;
    return Status::Ok;
}

Status PushVideo(const tmInstance* instance, const TransmitPush* push)
{
    const bool isRegistered = IsRegistered(instance);
    for (const TransmitFrame& entry : std::span(push->frames, push->frameCount)) {
        // The plenar must be taken first, because the next line gives up the frame it comes from.
        // Frames of an unregistered instance are disposed of as well, just not sent.
        const Pln::PlenarPtr frame = Pln::GetPlenarFromQpix(entry.frame);
        Pln::DisposeQpixFromPlenar(entry.frame);
        if (isRegistered && frame) TransmittedFrames().Send({*instance, frame});
    }
    return isRegistered ? Status::Ok : Status::NotFound;
}

} // namespace

constinit const TransmitInvocationSuite kTransmitInvocationSuite{RegisterInstance, UnregisterInstance,
                                                                 CountVideoOutputs, PushVideo};

Broadcast<TransmittedFrame>& TransmittedFrames()
{
    return TheTransmitter().frames;
}

size_t TransmitInstanceCount()
{
    const std::scoped_lock lock(TheTransmitter().mutex);
    return TheTransmitter().instances.size();
}

void RequestTransmitFrames()
{
    const std::scoped_lock lock(TheTransmitter().mutex);
    for (const auto& [instance, callBack] : TheTransmitter().instances)
        callBack();
}

} // namespace Host
