/*
 * Creates frames in recycled memory and hands them out either as shared pointers or as Qpix
 * handles that hold one. Picture requests are checked against the format table, then share one
 * allocation path with raw data frames, and failures there come back as null. Cropping makes a new
 * frame and copies the area plane by plane. A live-frame counter and an allocation fault are
 * shared by the whole process.
 */
#include "HostFrames.h"

#include "HostConfiguration.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>
#include <zebcore/RecycledMemory.h>

#include <algorithm>

// Each handle is an object of its own that holds one reference, so several handles may share a
// frame.
struct QpixObject {
    Pln::PlenarPtr frame;
};

namespace Host {

namespace {

using zebcore::allocator::RecycledMemory;

constinit std::atomic<int> gLiveFrames = 0;

// Works for any alignment but zero, not just powers of two: 13 aligned to 8 is 20 / 8 * 8 = 16.
constexpr size_t AlignedUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// If the block itself may start off the alignment, one more alignment unit leaves room to move
// forward. 100 bytes at offset 16 with alignment 64 need 128 bytes, or 192 with that reserve.
size_t BlockSizeFor(size_t size, FramePlacement placement)
{
    const bool blockIsAligned = RecycledMemory::kAlignment % placement.alignment == 0;
    return AlignedUp(placement.offset + size, placement.alignment) +
           (blockIsAligned ? 0 : placement.alignment);
}

class RecycledFrame final : public Pln::Plenar {
public:
    RecycledFrame(const FrameDescription& description, size_t size, int32_t rowBytes,
                  FramePlacement placement)
        : mDescription(description), mRowBytes(rowBytes), mMemory(BlockSizeFor(size, placement))
    {
        const auto address = reinterpret_cast<uintptr_t>(mMemory.Data());
        const size_t lead = AlignedUp(address, placement.alignment) - address;
        // The alignment holds for the point that the offset is counted from, not for the first
        // pixel. A block at 0x1010 with alignment 64 and offset 16 has a lead of 48, so its pixels
        // start at 0x1050.
        mPixels = mMemory.Bytes().subspan(lead + placement.offset, size);
        // Strict: a real host's frames come from pools and hold whatever the last user left there.
        if (GetConfiguration().Strict()) std::ranges::fill(mPixels, kUnclearedByte);
        // Counted last, because a constructor that throws gets no matching destructor call.
        ++gLiveFrames;
    }
    ~RecycledFrame() override { --gLiveFrames; }

    FrameFormat Format() const override { return mDescription.format; }
    zebmediatypes::PixelAspectRatio PixelAspect() const override { return mDescription.aspect; }
    zebmediatypes::ColorSpace ColorSpace() const override { return mDescription.colorSpace; }
    int32_t RowBytes() const override { return mRowBytes; }
    // The bytes are writable even through a const frame, which CopyArea uses to fill its target.
    std::span<uint8_t> Pixels() const override { return mPixels; }
    size_t Footprint() const { return mMemory.Capacity(); }

private:
    FrameDescription mDescription;
    int32_t mRowBytes;
    RecycledMemory mMemory;
    std::span<uint8_t> mPixels;
};

Pln::PlenarPtr Allocate(const FrameDescription& description, size_t size, int32_t rowBytes,
                        FramePlacement placement)
{
    // Zero would divide by zero in AlignedUp, so it counts as no alignment.
    placement.alignment = std::max<size_t>(placement.alignment, 1);
    // Each value is limited before BlockSizeFor adds them up.
    if (std::max({size, placement.alignment, placement.offset}) > kLargestFrameBytes) return nullptr;
    if (FrameAllocationFault().Strikes()) return nullptr;
    try {
        return std::make_shared<RecycledFrame>(description, size, rowBytes, placement);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

Pln::PlenarPtr CreatePictureFrame(const FrameDescription& description, FramePlacement placement)
{
    const auto [width, height, code] = description.format;
    if (std::min(width, height) < 1 || std::max(width, height) > kLongestFrameSide) return nullptr;

    const HostPixels::Format format = HostPixels::Describe(code);
    const size_t size = format.BufferSize(width, height);
    // Pass-through and unknown formats have no size of their own and are refused here. DV passes,
    // with row bytes of 0.
    if (size == 0) return nullptr;
    return Allocate(description, size, static_cast<int32_t>(format.RowBytes(width)), placement);
}

// Row bytes of 0 mark a frame without rows, which CreateVideoSubFrame refuses to crop.
Pln::PlenarPtr CreateDataFrame(const FrameDescription& description, size_t size, FramePlacement placement)
{
    return Allocate(description, size, 0, placement);
}

// The picture borrows the pixels, so the frame must outlive it.
Lmb::Picture PictureOf(const Pln::Plenar& frame)
{
    const FrameFormat format = frame.Format();
    return {frame.Pixels().data(), frame.RowBytes(), format.width, format.height, format.pixelFormat};
}

size_t FootprintOf(const Pln::Plenar& frame)
{
    // Another kind of Plenar has no known capacity, so its visible bytes are counted instead.
    const auto* recycled = dynamic_cast<const RecycledFrame*>(&frame);
    return recycled ? recycled->Footprint() : frame.Pixels().size();
}

int LiveFrameCount()
{
    return gLiveFrames;
}

FaultCountdown& FrameAllocationFault()
{
    static FaultCountdown fault;
    return fault;
}

} // namespace Host

namespace Pln {

namespace {

using HostPixels::Format;

// An area can't begin within the pixels that share a chroma sample or a packed block.
bool CanCrop(const Plenar& source, const Format& format, const HostRect& area)
{
    const FrameFormat whole = source.Format();
    if (source.RowBytes() == 0 || area.left < 0 || area.top < 0) return false;
    if (area.right <= area.left || area.bottom <= area.top) return false;
    if (area.right > whole.width || area.bottom > whole.height) return false;
    if (format.IsPlanar()) return area.left % 2 == 0 && area.top % 2 == 0;
    // A column may start an area only where a new group begins. In 8-bit UYVY, column 2 passes
    // since 4 < 8, while column 3 fails since both widths take 8 bytes; V210 allows multiples of
    // 48.
    return format.RowBytes(area.left) < format.RowBytes(area.left + 1);
}

// Relies on CanCrop having accepted the area and on the target having exactly its size.
void CopyArea(const Plenar& source, const Format& format, const HostRect& area, const Plenar& part)
{
    const int height = source.Format().height;
    const auto from = format.Planes(source.RowBytes(), height);
    const auto to = format.Planes(part.RowBytes(), area.Height());
    // What lies before the area is a picture too, whose planes say how much to skip in each.
    const int rowsBefore = format.IsBottomUp() ? height - area.bottom : area.top;
    // Only the row bytes and row counts are used, not the offsets. For NV12 with left 4 and top 6,
    // it skips 4 bytes and 6 rows in luma, and 4 bytes and 3 rows in chroma.
    const auto skip = format.Planes(format.RowBytes(area.left), rowsBefore);

    // Planes that the format lacks have no rows, so the inner loop does nothing for them.
    for (size_t plane = 0; plane < to.size(); ++plane) {
        const uint8_t* first = source.Pixels().data() + from[plane].offset + skip[plane].rowBytes;
        for (int row = 0; row < to[plane].rows; ++row)
            std::copy_n(first + (skip[plane].rows + row) * from[plane].rowBytes, to[plane].rowBytes,
                        part.Pixels().data() + to[plane].offset + row * to[plane].rowBytes);
    }
}

} // namespace

namespace {

constexpr int32_t kMade = 0;
constexpr int32_t kNotMade = -1;

int32_t HandOver(PlenarPtr made, PlenarPtr* slot)
{
    // Without a slot the new frame is released on return. With one, a failure stores null, so the
    // caller's earlier frame is let go in both cases.
    if (!slot) return kNotMade;
    *slot = std::move(made);
    return *slot ? kMade : kNotMade;
}

} // namespace

int32_t CreatePlenar(PlenarPtr* frame, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                     zebmediatypes::PixelAspectRatio aspect, bool flag, bool flag2)
{
    return CreatePlenar(frame, format, width, height, aspect, {}, flag, flag2);
}

int32_t CreatePlenar(PlenarPtr* frame, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                     zebmediatypes::PixelAspectRatio aspect, const zebmediatypes::ColorSpace& colorSpace,
                     bool, bool)
{
    const FrameFormat whole{width, height, Ost::KlsToSDKPixelFormat(format)};
    return HandOver(Host::CreatePictureFrame({whole, aspect, colorSpace}), frame);
}

int32_t CreateVideoSubFrame(PlenarPtr* part, const PlenarPtr& source, const HostRect& area)
{
    if (!source) return HandOver(nullptr, part);
    const Format format = HostPixels::Describe(source->Format().pixelFormat);
    if (!CanCrop(*source, format, area)) return HandOver(nullptr, part);

    PlenarPtr made = Host::CreatePictureFrame(
        {{area.Width(), area.Height(), format.code}, source->PixelAspect(), source->ColorSpace()});
    if (made) CopyArea(*source, format, area, *made);
    // The slot is written last, after the source has been read, so both may be the same pointer.
    return HandOver(std::move(made), part);
}

Qpix NewQpixFromPlenar(const PlenarPtr& frame)
{
    // Null stands for a missing frame as well as for a handle that couldn't be allocated.
    return frame ? new (std::nothrow) QpixObject{frame} : nullptr;
}

Qpix NewQpixWithPlenar(HostPixelFormat format, const HostRect& bounds,
                       const zebmediatypes::ColorSpace& colorSpace, zebmediatypes::PixelAspectRatio aspect)
{
    return NewQpixFromPlenar(
        Host::CreatePictureFrame({{bounds.Width(), bounds.Height(), format}, aspect, colorSpace}));
}

Qpix NewQpixWithRawFrame(size_t size, size_t alignment)
{
    return NewQpixFromPlenar(Host::CreateDataFrame({}, size, {alignment}));
}

PlenarPtr GetPlenarFromQpix(Qpix frame)
{
    // The caller gets a reference of its own, which keeps the frame after the handle is disposed
    // of.
    return frame ? frame->frame : nullptr;
}

void DisposeQpixFromPlenar(Qpix frame)
{
    // Drops this handle's reference only; a null handle is allowed.
    delete frame;
}

} // namespace Pln
