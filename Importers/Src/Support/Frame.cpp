#include "Frame.h"

#include "SuiteCache.h"

#include <Ostrel/PixelFormats.h>
#include <Plenar/Plenar.h>

#include <algorithm>

namespace Importer {

namespace {

constexpr BufferAccess kCreationAccess = BufferAccess::ReadWrite;

Frame CreateWith(auto QpixCreator2Suite::* function, auto... arguments)
{
    const auto* creator = CachedSuite<QpixCreator2Suite>();
    Qpix frame = nullptr;
    if (!creator || !CanUseFrames() || (creator->*function)(&frame, arguments...) != Status::Ok) return {};
    return Frame(frame);
}

void Query(const QpixSuite* suite, Qpix frame, auto QpixSuite::* function, auto... arguments)
{
    if (suite && frame) (suite->*function)(frame, arguments...);
}

void Query(Qpix frame, auto QpixSuite::* function, auto... arguments)
{
    Query(GetQpixSuite(), frame, function, arguments...);
}

} // namespace

bool CanUseFrames()
{
    return GetQpixSuite() && CachedSuite<Qpix2Suite>();
}

// The byte and the word of a frame's creation.
constexpr uint8_t kCreationByte = 0;
constexpr uint16_t kCreationWord = 0;

Frame Frame::Create(const FrameFormat& format, Aspect aspect)
{
    return CreateWith(&QpixCreator2Suite::createFrame, kCreationAccess, format.pixelFormat, format.width,
                      format.height, kCreationByte, kCreationWord, aspect.numerator, aspect.denominator);
}

Frame Frame::Create(const FrameFormat& format, Aspect aspect, const Guid& colorSpace)
{
    return CreateWith(&QpixCreator2Suite::createFrameWithColorSpace, kCreationAccess, format.pixelFormat,
                      format.width, format.height, kCreationByte, kCreationWord, aspect.numerator,
                      aspect.denominator, &colorSpace);
}

Frame Frame::CreateCustom(const FrameFormat& format, Aspect aspect, size_t size)
{
    if (size > UINT32_MAX) return {};
    return CreateWith(&QpixCreator2Suite::createCustomFrame, kCreationAccess, format.pixelFormat,
                      format.width, format.height, aspect.numerator, aspect.denominator,
                      static_cast<uint32_t>(size));
}

Frame Frame::CreateCustom(const FrameFormat& format, Aspect aspect, size_t size, const Guid& colorSpace)
{
    if (size > UINT32_MAX) return {};
    return CreateWith(&QpixCreator2Suite::createCustomFrameWithColorSpace, kCreationAccess,
                      format.pixelFormat, format.width, format.height, aspect.numerator, aspect.denominator,
                      static_cast<uint32_t>(size), &colorSpace);
}

Frame Frame::CreateDiskAligned(const FrameFormat& format, Aspect aspect, uint32_t sectorSize,
                               uint32_t pixelOffset)
{
    return CreateWith(&QpixCreator2Suite::createDiskAlignedFrame, format.pixelFormat, format.width,
                      format.height, aspect.numerator, aspect.denominator, sectorSize, sectorSize,
                      pixelOffset);
}

Frame Frame::CreateRaw(size_t size, size_t alignment)
{
    if (size > UINT32_MAX || alignment > UINT32_MAX) return {};
    Frame buffer = CreateWith(&QpixCreator2Suite::createRawBuffer, kCreationAccess,
                              static_cast<uint32_t>(size), static_cast<uint32_t>(alignment));
    if (buffer) buffer.mRawSize = size;
    return buffer;
}

namespace {

// Neither of the frame library's flags is ever set.
constexpr bool kPlenarFlag = false;

Frame HoldPlenar(int32_t status, const Pln::PlenarPtr& frame)
{
    return status < 0 ? Frame{} : Frame(Pln::NewQpixFromPlenar(frame));
}

} // namespace

Frame Frame::CreatePlenar(const FrameFormat& format, Aspect aspect)
{
    Pln::PlenarPtr frame;
    const int32_t status = Pln::CreatePlenar(&frame, Ost::SDKToKlsPixelFormat(format.pixelFormat),
                                             format.width, format.height, aspect, kPlenarFlag, kPlenarFlag);
    return HoldPlenar(status, frame);
}

Frame Frame::CreatePlenar(const FrameFormat& format, Aspect aspect,
                          const zebmediatypes::ColorSpace& colorSpace)
{
    Pln::PlenarPtr frame;
    const int32_t status =
        Pln::CreatePlenar(&frame, Ost::SDKToKlsPixelFormat(format.pixelFormat), format.width, format.height,
                          aspect, colorSpace, kPlenarFlag, kPlenarFlag);
    return HoldPlenar(status, frame);
}

Frame Frame::NewWithPlenar(const FrameFormat& format, const zebmediatypes::ColorSpace& colorSpace,
                           Aspect aspect)
{
    return Frame(
        Pln::NewQpixWithPlenar(format.pixelFormat, {0, 0, format.width, format.height}, colorSpace, aspect));
}

Frame Frame::NewRawFrame(size_t size, size_t alignment)
{
    return OfRaw(Pln::NewQpixWithRawFrame(size, alignment), size);
}

Frame Frame::CreateVideoSubFrame(const Frame& frame, const HostRect& area)
{
    Pln::PlenarPtr part;
    const int32_t status = Pln::CreateVideoSubFrame(&part, Pln::GetPlenarFromQpix(frame.Get()), area);
    return HoldPlenar(status, part);
}

Frame Frame::OfRaw(Qpix reference, size_t size)
{
    Frame buffer(reference);
    if (buffer) buffer.mRawSize = size;
    return buffer;
}

// A negative stride starts at the top row, so the lowest row is the last one that it reaches.
Frame::Rows Frame::Layout(BufferAccess access, int32_t height) const
{
    Rows rows;
    Query(Get(), &QpixSuite::getPixels, access, &rows.lowest);
    Query(Get(), &QpixSuite::getRowBytes, &rows.rowBytes);
    if (rows.lowest && rows.rowBytes < 0) {
        rows.lowest += ptrdiff_t{std::max(height, 1) - 1} * rows.rowBytes;
        rows.rowBytes = -rows.rowBytes;
    }
    return rows;
}

std::span<uint8_t> Frame::Bytes(BufferAccess access) const
{
    if (mRawSize) {
        uint8_t* pixels = nullptr;
        Query(Get(), &QpixSuite::getPixels, access, &pixels);
        return pixels ? std::span(pixels, *mRawSize) : std::span<uint8_t>{};
    }

    const Rows rows = Layout(access, Format().height);
    size_t size = 0;
    const auto* sizes = CachedSuite<Qpix2Suite>();
    if (!rows.lowest || !sizes || sizes->getBufferSize(Get(), &size) != Status::Ok) return {};
    return {rows.lowest, size};
}

int32_t Frame::RowBytes() const
{
    int32_t rowBytes = 0;
    Query(Get(), &QpixSuite::getRowBytes, &rowBytes);
    return rowBytes < 0 ? -rowBytes : rowBytes;
}

FrameFormat Frame::Format() const
{
    return Format(GetQpixSuite());
}

FrameFormat Frame::Format(const QpixSuite* suite, HostPixelFormat preset) const
{
    HostRect bounds;
    HostPixelFormat pixelFormat = preset;
    Query(suite, Get(), &QpixSuite::getBounds, &bounds);
    Query(suite, Get(), &QpixSuite::getPixelFormat, &pixelFormat);
    return {bounds.Width(), bounds.Height(), pixelFormat};
}

Frame::Aspect Frame::PixelAspect() const
{
    return PixelAspect(GetQpixSuite());
}

Frame::Aspect Frame::PixelAspect(const QpixSuite* suite) const
{
    Aspect aspect{0, 0};
    Query(suite, Get(), &QpixSuite::getPixelAspect, &aspect.numerator, &aspect.denominator);
    return aspect;
}

Importer::Picture Frame::Picture(BufferAccess access) const
{
    const FrameFormat format = Format();
    const Rows rows = Layout(access, format.height);
    return {rows.lowest, rows.rowBytes, format.width, format.height, format.pixelFormat};
}

void Frame::Dispose::operator()(Qpix frame) const
{
    // A frame that came from the host's frame library can be there although the suite isn't.
    if (const auto* suite = GetQpixSuite())
        suite->dispose(frame);
    else
        Pln::DisposeQpixFromPlenar(frame);
}

} // namespace Importer
