/*
 * Stores frames and buffers in the host's cache and looks them up again, under a full FrameKey, a
 * plain index, a raw number or a name. Adds pass through AddWith and look-ups through FindWith,
 * which hold the tests for the suite and the status. A look-up answers the same empty Frame
 * whether the suite is missing, the host refuses or nothing is found, so callers can't tell these
 * apart.
 */
#include "FrameCache.h"

#include "SuiteCache.h"

namespace Importer {

namespace {

// The arguments must stand in the order of the suite's function. Callers evaluate frame.Get()
// before the test for an empty frame is made here.
bool AddWith(const Frame& frame, auto QpixCacheSuite::* function, auto... arguments)
{
    const auto* cache = CachedSuite<QpixCacheSuite>();
    return cache && frame && (cache->*function)(arguments...) == Status::Ok;
}

// The look-up is given the suite and the slot for the frame.
Frame FindWith(const auto& lookUp)
{
    const auto* cache = CachedSuite<QpixCacheSuite>();
    Qpix frame = nullptr;
    // The suite is tested first because the look-up dereferences it. Ok with a null frame counts
    // as a miss.
    if (!cache || !CanUseFrames() || lookUp(*cache, &frame) != Status::Ok || !frame) return {};
    return Frame(frame);
}

} // namespace

bool FrameCache::Add(const FrameKey& key, const Frame& frame)
{
    return AddWith(frame, &QpixCacheSuite::addFrameWithKey, key.pool, key.clipID, frame.Get(), key.index,
                   key.kind, key.settings.data(), static_cast<uint32_t>(key.settings.size()),
                   &key.colorSpace);
}

Frame FrameCache::Find(const FrameKey& key, std::span<const FrameFormat> formats)
{
    // Without an acceptable format there is nothing to match, so the host isn't asked.
    if (formats.empty()) return {};
    return FindWith([&](const QpixCacheSuite& cache, Qpix* frame) {
        return cache.findFrameWithKey(key.pool, key.clipID, key.index, static_cast<uint32_t>(formats.size()),
                                      formats.data(), frame, key.kind, key.settings.data(),
                                      static_cast<uint32_t>(key.settings.size()), &key.colorSpace);
    });
}

bool FrameCache::AddPlain(PoolID pool, int32_t index, const Frame& frame, uint32_t clipID)
{
    // The suite takes the clip before the frame and the index after it, unlike this function's
    // parameters.
    return AddWith(frame, &QpixCacheSuite::addFrame, pool, clipID, frame.Get(), index, 0, 0);
}

Frame FrameCache::FindPlain(PoolID pool, int32_t index, std::span<const FrameFormat> formats, uint32_t clipID)
{
    if (formats.empty()) return {};
    return FindWith([&](const QpixCacheSuite& cache, Qpix* frame) {
        return cache.findFrame(pool, clipID, index, static_cast<uint32_t>(formats.size()), formats.data(),
                               frame, 0, 0);
    });
}

bool FrameCache::AddRaw(PoolID pool, uint32_t key, const Frame& buffer)
{
    return AddWith(buffer, &QpixCacheSuite::addRaw, pool, buffer.Get(), key);
}

Frame FrameCache::FindRaw(PoolID pool, uint32_t key, size_t size)
{
    // The first Frame doesn't know the buffer's size, so it gives up its reference to a second one
    // made with it. A miss takes the same path.
    Frame found =
        FindWith([&](const QpixCacheSuite& cache, Qpix* buffer) { return cache.findRaw(pool, key, buffer); });
    return Frame::OfRaw(found.Release(), size);
}

bool FrameCache::AddNamed(const GuidText& name, const Frame& buffer)
{
    // The name goes without its length; GuidToText leaves a closing NUL in it.
    return AddWith(buffer, &QpixCacheSuite::addNamed, name.data(), buffer.Get());
}

Frame FrameCache::FindNamed(const GuidText& name)
{
    return FindWith(
        [&](const QpixCacheSuite& cache, Qpix* buffer) { return cache.findNamed(name.data(), buffer); });
}

void ReportFrameFailure(PoolID pool, int64_t frameTime, const FrameFormat& format,
                        std::span<const uint8_t> settings)
{
    if (const auto* suite = CachedSuite<ImporterErrorReportingSuite>())
        suite->reportFrameFailure(pool, kVideoStream, frameTime, &format, settings.data(), settings.size());
}

} // namespace Importer
