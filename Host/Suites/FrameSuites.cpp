#include "HostConfiguration.h"
#include "HostFrameCache.h"
#include "HostFrames.h"
#include "SuiteTables.h"

#include <PixelFormatTable.h>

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
           HostPixels::Describe(frame.Format().pixelFormat).IsBottomUp();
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

Status CreateFrameWithColorSpace(Qpix* frame, BufferAccess, HostPixelFormat format, int32_t width,
                                 int32_t height, uint8_t, uint16_t, uint32_t numerator, uint32_t denominator,
                                 const Guid* colorSpace)
{
    const auto tag = Ost::VmxSDKColorSpaceIDtoZEBColorSpace(colorSpace ? *colorSpace : Guid{});
    return HandOut(CreatePictureFrame({{width, height, format}, {numerator, denominator}, tag}), frame);
}

Status CreateFrame(Qpix* frame, BufferAccess access, HostPixelFormat format, int32_t width, int32_t height,
                   uint8_t zero, uint16_t zero2, uint32_t numerator, uint32_t denominator)
{
    return CreateFrameWithColorSpace(frame, access, format, width, height, zero, zero2, numerator,
                                     denominator, nullptr);
}

Status CreateCustomFrameWithColorSpace(Qpix* frame, BufferAccess, HostPixelFormat format, int32_t width,
                                       int32_t height, uint32_t numerator, uint32_t denominator,
                                       uint32_t size, const Guid* colorSpace)
{
    const auto tag = Ost::VmxSDKColorSpaceIDtoZEBColorSpace(colorSpace ? *colorSpace : Guid{});
    return HandOut(CreateDataFrame({{width, height, format}, {numerator, denominator}, tag}, size), frame);
}

Status CreateCustomFrame(Qpix* frame, BufferAccess access, HostPixelFormat format, int32_t width,
                         int32_t height, uint32_t numerator, uint32_t denominator, uint32_t size)
{
    return CreateCustomFrameWithColorSpace(frame, access, format, width, height, numerator, denominator, size,
                                           nullptr);
}

Status CreateRawBuffer(Qpix* buffer, BufferAccess, uint32_t size, uint32_t alignment)
{
    return HandOut(CreateDataFrame({}, size, {alignment}), buffer);
}

Status CreateDiskAlignedFrame(Qpix* frame, HostPixelFormat format, int32_t width, int32_t height,
                              uint32_t numerator, uint32_t denominator, uint32_t sectorSize,
                              uint32_t alignment, uint32_t pixelOffset)
{
    const FramePlacement placement{std::max(sectorSize, alignment), pixelOffset};
    return HandOut(CreatePictureFrame({{width, height, format}, {numerator, denominator}}, placement), frame);
}

// ---- The cache

Status Store(const CacheKey& key, Qpix frame, CacheVariant variant = {})
{
    if (!frame) return Status::Failed;
    GetFrameCache().Add(key, Pln::GetPlenarFromQpix(frame), std::move(variant));
    return Status::Ok;
}

Status Fetch(const CacheKey& key, Qpix* buffer)
{
    return HandOut(GetFrameCache().Find(key), buffer, Status::NotFound);
}

CacheVariant VariantOf(uint32_t kind, const void* settings, uint32_t settingsSize, const Guid* colorSpace)
{
    const auto* bytes = static_cast<const uint8_t*>(settings);
    return CacheVariant::Of({bytes, bytes ? settingsSize : 0}, colorSpace ? *colorSpace : Guid{}, kind);
}

Status AddFrameWithKey(PoolID pool, uint32_t clipID, Qpix frame, int32_t index, uint32_t kind,
                       const void* settings, uint32_t settingsSize, const Guid* colorSpace)
{
    return Store(CacheKey::OfFrame(pool, clipID, index), frame,
                 VariantOf(kind, settings, settingsSize, colorSpace));
}

// A frame added without a key is found by any look-up that asks for no settings.
Status AddFrame(PoolID pool, uint32_t clipID, Qpix frame, int32_t index, int32_t, int32_t)
{
    return Store(CacheKey::OfFrame(pool, clipID, index), frame);
}

Status FindIn(const CacheKey& key, std::span<const FrameFormat> formats, const CacheVariant& wanted,
              Qpix* frame)
{
    PlenarPtr found;
    for (size_t choice = 0; choice < formats.size() && !found; ++choice)
        found = GetFrameCache().Find(key, formats[choice], wanted);
    return HandOut(found, frame, Status::NotFound);
}

Status FindFrameWithKey(PoolID pool, uint32_t clipID, int32_t index, uint32_t formatCount,
                        const FrameFormat* formats, Qpix* frame, uint32_t kind, const void* settings,
                        uint32_t settingsSize, const Guid* colorSpace)
{
    return FindIn(CacheKey::OfFrame(pool, clipID, index), {formats, formats ? formatCount : 0},
                  VariantOf(kind, settings, settingsSize, colorSpace), frame);
}

Status FindFrame(PoolID pool, uint32_t clipID, int32_t index, uint32_t formatCount,
                 const FrameFormat* formats, Qpix* frame, int32_t, int32_t)
{
    return FindIn(CacheKey::OfFrame(pool, clipID, index), {formats, formats ? formatCount : 0}, {}, frame);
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

constinit const QpixCreator2Suite kQpixCreator2Suite{CreateFrame,
                                                     CreateRawBuffer,
                                                     CreateCustomFrame,
                                                     CreateDiskAlignedFrame,
                                                     CreateFrameWithColorSpace,
                                                     CreateCustomFrameWithColorSpace};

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
