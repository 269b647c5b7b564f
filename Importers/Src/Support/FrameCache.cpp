#include "FrameCache.h"

#include "PixelDescription.h"
#include "SuiteCache.h"

#include <Ostrel/PixelFormats.h>

namespace Importer {

namespace {

bool AddWith(const Frame& frame, auto QpixCacheSuite::* function, auto... arguments)
{
    const auto* cache = CachedSuite<QpixCacheSuite>();
    return cache && frame && (cache->*function)(arguments...) == Status::Ok;
}

Frame FindWith(auto QpixCacheSuite::* function, auto... arguments)
{
    const auto* cache = CachedSuite<QpixCacheSuite>();
    Qpix frame = nullptr;
    if (!cache || !CanUseFrames() || (cache->*function)(arguments..., &frame) != Status::Ok) return {};
    return Frame(frame);
}

FrameVariant VariantOf(const FrameKey& key, HostPixelFormat format)
{
    const bool isCompressed = PixelDescription::IsPassThrough(Ost::SDKToKlsPixelFormat(format));
    const CachedQuality usual = isCompressed ? CachedQuality::Compressed : CachedQuality::Any;
    return {key.quality.value_or(usual), key.settings.data(), key.settings.size(), key.colorSpace};
}

} // namespace

bool FrameCache::Add(const FrameKey& key, const Frame& frame)
{
    const FrameVariant variant = VariantOf(key, frame.Format().pixelFormat);
    return AddWith(frame, &QpixCacheSuite::addFrameWithKey, key.pool, key.clipID, frame.Get(), key.index,
                   &variant);
}

Frame FrameCache::Find(const FrameKey& key, std::span<const FrameFormat> formats)
{
    if (formats.empty()) return {};
    const FrameVariant variant = VariantOf(key, formats.front().pixelFormat);
    return FindWith(&QpixCacheSuite::findFrameWithKey, key.pool, key.clipID, key.index, formats.data(),
                    static_cast<uint32_t>(formats.size()), &variant);
}

bool FrameCache::AddPlain(PoolID pool, int32_t index, const Frame& frame)
{
    return AddWith(frame, &QpixCacheSuite::addFrame, pool, kVideoStream, frame.Get(), index);
}

Frame FrameCache::FindPlain(PoolID pool, int32_t index, std::span<const FrameFormat> formats)
{
    return FindWith(&QpixCacheSuite::findFrame, pool, kVideoStream, index, formats.data(),
                    static_cast<uint32_t>(formats.size()));
}

bool FrameCache::AddRaw(PoolID pool, uint32_t key, const Frame& buffer)
{
    return AddWith(buffer, &QpixCacheSuite::addRaw, pool, buffer.Get(), key);
}

Frame FrameCache::FindRaw(PoolID pool, uint32_t key, size_t size)
{
    return Frame::OfRaw(FindWith(&QpixCacheSuite::findRaw, pool, key).Release(), size);
}

bool FrameCache::AddNamed(const GuidText& name, const Frame& buffer)
{
    return AddWith(buffer, &QpixCacheSuite::addNamed, name.data(), buffer.Get());
}

Frame FrameCache::FindNamed(const GuidText& name)
{
    return FindWith(&QpixCacheSuite::findNamed, name.data());
}

void ReportFrameFailure(PoolID pool, int64_t frameTime, const FrameFormat& format,
                        std::span<const uint8_t> settings)
{
    if (const auto* suite = CachedSuite<ImporterErrorReportingSuite>())
        suite->reportFrameFailure(pool, kVideoStream, frameTime, &format, settings.data(), settings.size());
}

} // namespace Importer
