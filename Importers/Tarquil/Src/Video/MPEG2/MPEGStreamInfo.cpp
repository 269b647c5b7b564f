/*
 * Turns a stream description into JSON, and that into a length-prefixed block of bytes.
 * StreamInfoToBytes calls StreamInfoToJSON, which has SpansToArray convert the storage spans, the
 * one part that grows with the clip and is split into tasks when long.
 */
#include "MPEGStreamInfo.h"

#include <zebcore/Serialization.h>
#include <zebcore/Threads.h>

#include <cstring>
#include <span>

namespace Tarquil {

namespace {

using zebcore::serialization::Array;

Array SpansToArray(std::span<const StorageSpan> spans)
{
    constexpr size_t kMostForOneThread = 512;
    constexpr size_t kSpansPerTask = 32;

    // The array has its full size from the start, so tasks can fill separate elements without a
    // lock or a reallocation.
    Array array(spans.size());
    const auto convert = [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            Array pair;
            AppendToArray(pair, spans[i].first);
            AppendToArray(pair, spans[i].span);
            array[i] = std::move(pair);
        }
    };
    // 600 spans make 18 tasks of 32, which cover 576, and the call to convert after them does the
    // other 24. Up to 512 spans make no tasks, and that call does them all.
    const size_t tasks = spans.size() > kMostForOneThread ? spans.size() / kSpansPerTask : 0;
    if (tasks > 0)
        AsyncExecuteTaskOnAllThreads(*zebcore::threads::GetCPUBoundExecutor(), tasks, [&](size_t task) {
            convert(task * kSpansPerTask, (task + 1) * kSpansPerTask);
        });
    convert(tasks * kSpansPerTask, spans.size());
    return array;
}

} // namespace

std::u16string StreamInfoToJSON(const MPEGStreamInfo& info)
{
    zebcore::serialization::Object object;
    AddToObject(object, "mPixelFormat", static_cast<uint64_t>(info.pixelFormat), false);
    AddToObject(object, "mBitrate", int64_t{info.bitRate}, false);
    AddToObject(object, "mIFrameOnly", info.isIFrameOnly, false);
    AddToObject(object, "mStorageFrames", SpansToArray(info.storageFrames), false);
    AddToObject(object, "mEstimatedStreamSize", info.estimatedStreamSize, false);
    AddToObject(object, "mOrigin", info.origin, false);
    return GetJSONString(object, false);
}

void StreamInfoMembers::AddAsSigned(Object& object, std::string key, int32_t value)
{
    // The braces widen the value to 64 bits and wouldn't compile if the conversion could lose
    // anything.
    AddToObject(object, std::move(key), int64_t{value}, false);
}

void StreamInfoMembers::AddAsUnsigned(Object& object, std::string key, uint32_t value)
{
    AddToObject(object, std::move(key), uint64_t{value}, false);
}

void StreamInfoMembers::AddUnsigned64(Object& object, std::string key, uint64_t value)
{
    AddToObject(object, std::move(key), value, false);
}

void StreamInfoMembers::AddBoolean(Object& object, std::string key, bool value)
{
    AddToObject(object, std::move(key), value, false);
}

void StreamInfoMembers::AddStorageFrames(Object& object, std::string key, std::span<const StorageSpan> spans)
{
    AddToObject(object, std::move(key), SpansToArray(spans), false);
}

std::vector<uint8_t> StreamInfoToBytes(const MPEGStreamInfo& info)
{
    const std::u16string text = StreamInfoToJSON(info);
    // Counts bytes, not characters: a text of 10 characters has a length of 20 and makes a block
    // of 28 bytes.
    const uint64_t length = text.size() * sizeof(char16_t);
    std::vector<uint8_t> bytes(sizeof length + length);
    // The length is copied in the machine's own byte order.
    std::memcpy(bytes.data(), &length, sizeof length);
    std::memcpy(bytes.data() + sizeof length, text.data(), length);
    return bytes;
}

} // namespace Tarquil
