#include "HostConfiguration.h"
#include "HostFrameCache.h"
#include "HostFrames.h"
#include "SuiteTables.h"

#include <Ostrel/PixelFormats.h>

namespace Host {

namespace {

using Pln::Plenar;
using Pln::PlenarPtr;
using zebcore::utility::Guid;

Status HandOut(const PlenarPtr& frame, Qpix* reference, Status otherwise = Status::NoFrameBuffer)
{
    *reference = Pln::NewQpixFromPlenar(frame);
    return *reference ? Status::Ok : otherwise;
}

// ---- Looking at a frame

Status Inspect(Qpix reference, const auto& look)
{
    const PlenarPtr frame = Pln::GetPlenarFromQpix(reference);
    if (!frame) return Status::Failed;
    look(*frame);
    return Status::Ok;
}

Status DisposeFrame(Qpix frame)
{
    Pln::DisposeQpixFromPlenar(frame);
    return Status::Ok;
}

// Strict: a bottom-up frame is shown from its top row, with a negative stride, as a real host may show it.
bool ShowsTopRowFirst(const Plenar& frame)
{
    return GetConfiguration().Strict() && frame.RowBytes() > 0 && frame.Format().height > 1 &&
           Ost::SDKToKlsPixelFormat(frame.Format().pixelFormat).IsBottomUp();
}

Status GetPixels(Qpix reference, BufferAccess, uint8_t** pixels)
{
    return Inspect(reference, [&](const Plenar& frame) {
        const ptrdiff_t topRow = ShowsTopRowFirst(frame) ? ptrdiff_t{frame.Format().height - 1} : 0;
        *pixels = frame.Pixels().data() + topRow * frame.RowBytes();
    });
}

Status GetBounds(Qpix reference, HostRect* bounds)
{
    return Inspect(reference, [&](const Plenar& frame) {
        *bounds = {0, 0, frame.Format().width, frame.Format().height};
    });
}

Status GetRowBytes(Qpix reference, int32_t* rowBytes)
{
    return Inspect(reference, [&](const Plenar& frame) {
        *rowBytes = ShowsTopRowFirst(frame) ? -frame.RowBytes() : frame.RowBytes();
    });
}

Status GetPixelAspect(Qpix reference, uint32_t* numerator, uint32_t* denominator)
{
    return Inspect(reference, [&](const Plenar& frame) {
        *numerator = frame.PixelAspect().numerator;
        *denominator = frame.PixelAspect().denominator;
    });
}

Status GetPixelFormat(Qpix reference, HostPixelFormat* format)
{
    return Inspect(reference, [&](const Plenar& frame) { *format = frame.Format().pixelFormat; });
}

Status GetBufferSize(Qpix reference, size_t* size)
{
    return Inspect(reference, [&](const Plenar& frame) { *size = frame.Pixels().size(); });
}

// ---- Making one

Status CreateFrameIn(Qpix* frame, BufferAccess, FrameFormat format, uint32_t numerator, uint32_t denominator,
                     Guid colorSpace)
{
    const auto tag = Ost::VmxSDKColorSpaceIDtoZEBColorSpace(colorSpace);
    return HandOut(CreatePictureFrame({format, {numerator, denominator}, tag}), frame);
}

Status CreateFrame(Qpix* frame, BufferAccess access, FrameFormat format, uint32_t numerator,
                   uint32_t denominator)
{
    return CreateFrameIn(frame, access, format, numerator, denominator, {});
}

Status CreateCustomFrameIn(Qpix* frame, BufferAccess, FrameFormat format, uint32_t numerator,
                           uint32_t denominator, size_t size, Guid colorSpace)
{
    const auto tag = Ost::VmxSDKColorSpaceIDtoZEBColorSpace(colorSpace);
    return HandOut(CreateDataFrame({format, {numerator, denominator}, tag}, size), frame);
}

Status CreateCustomFrame(Qpix* frame, BufferAccess access, FrameFormat format, uint32_t numerator,
                         uint32_t denominator, size_t size)
{
    return CreateCustomFrameIn(frame, access, format, numerator, denominator, size, {});
}

Status CreateRawBuffer(Qpix* buffer, BufferAccess, size_t size, size_t alignment)
{
    return HandOut(CreateDataFrame({}, size, {alignment}), buffer);
}

Status CreateDiskAlignedFrame(Qpix* frame, FrameFormat format, uint32_t numerator, uint32_t denominator,
                              uint32_t sectorSize, uint32_t pixelOffset)
{
    return HandOut(CreatePictureFrame({format, {numerator, denominator}}, {sectorSize, pixelOffset}), frame);
}

// ---- The cache

// The quality is left out: it says nothing that the pixel format doesn't.
CacheVariant ToCacheVariant(const FrameVariant* variant)
{
    if (!variant) return {};
    const auto* settings = static_cast<const uint8_t*>(variant->settings);
    return CacheVariant::Of({settings, settings ? variant->settingsSize : 0}, variant->colorSpace);
}

Status Store(const CacheKey& key, Qpix frame, const FrameVariant* variant = nullptr)
{
    if (!frame) return Status::Failed;
    GetFrameCache().Add(key, Pln::GetPlenarFromQpix(frame), ToCacheVariant(variant));
    return Status::Ok;
}

Status Fetch(const CacheKey& key, Qpix* buffer)
{
    return HandOut(GetFrameCache().Find(key), buffer, Status::NotFound);
}

Status AddFrameWithKey(PoolID pool, uint32_t clipID, Qpix frame, int32_t index, const FrameVariant* variant)
{
    return Store(CacheKey::OfFrame(pool, clipID, index), frame, variant);
}

Status AddFrame(PoolID pool, uint32_t clipID, Qpix frame, int32_t index)
{
    return AddFrameWithKey(pool, clipID, frame, index, nullptr);
}

Status FindFrameWithKey(PoolID pool, uint32_t clipID, int32_t index, const FrameFormat* formats,
                        uint32_t formatCount, const FrameVariant* variant, Qpix* frame)
{
    const CacheVariant wanted = ToCacheVariant(variant);
    PlenarPtr found;
    for (uint32_t choice = 0; choice < formatCount && !found; ++choice)
        found = GetFrameCache().Find(CacheKey::OfFrame(pool, clipID, index), formats[choice], wanted);
    return HandOut(found, frame, Status::NotFound);
}

Status FindFrame(PoolID pool, uint32_t clipID, int32_t index, const FrameFormat* formats,
                 uint32_t formatCount, Qpix* frame)
{
    return FindFrameWithKey(pool, clipID, index, formats, formatCount, nullptr, frame);
}

Status ReserveMemory(PoolID pool, size_t bytes)
{
    GetFrameCache().Reserve(pool, bytes);
    return Status::Ok;
}

} // namespace

constinit const QpixSuite kQpixSuite{DisposeFrame, GetPixels,      GetBounds,
                                     GetRowBytes,  GetPixelAspect, GetPixelFormat};

constinit const Qpix2Suite kQpix2Suite{GetBufferSize};

constinit const QpixCreator2Suite kQpixCreator2Suite{CreateFrame,       CreateRawBuffer,
                                                     CreateCustomFrame, CreateDiskAlignedFrame,
                                                     CreateFrameIn,     CreateCustomFrameIn};

constinit const QpixCacheSuite kQpixCacheSuite{
    .addFrame = AddFrame,
    .findFrame = FindFrame,
    .addRaw = [](PoolID pool, Qpix buffer,
                 uint32_t key) { return Store(CacheKey::OfRaw(pool, key), buffer); },
    .findRaw = [](PoolID pool, uint32_t key,
                  Qpix* buffer) { return Fetch(CacheKey::OfRaw(pool, key), buffer); },
    .addNamed = [](const char* name, Qpix buffer) { return Store(CacheKey::OfName(name), buffer); },
    .findNamed = [](const char* name, Qpix* buffer) { return Fetch(CacheKey::OfName(name), buffer); },
    .addFrameWithKey = AddFrameWithKey,
    .findFrameWithKey = FindFrameWithKey,
};

constinit const MemoryManagerSuite kMemoryManagerSuite{ReserveMemory};

} // namespace Host
