// Owns one reference to a host frame or raw buffer.
#pragma once

#include "FramePicture.h"

#include <HostSDK/Suites.h>
#include <Ostrel/ColorSpaces.h>
#include <zebmediatypes/PixelAspectRatio.h>

#include <memory>
#include <optional>
#include <span>

namespace Importer {

class Frame {
public:
    using Aspect = zebmediatypes::PixelAspectRatio;
    using Guid = zebcore::utility::Guid;

    Frame() = default;
    explicit Frame(Qpix reference) : mQpix(reference) {}
    // A raw buffer of a known size, such as one found in the frame cache. No host is asked for the size of
    // a raw buffer: the one who made it knows.
    static Frame OfRaw(Qpix reference, size_t size);

    // Each is empty when the host makes no frame or lacks a suite that is needed to use one, so the pixels of
    // a frame made here can always be had.
    static Frame Create(const FrameFormat& format, Aspect aspect);
    static Frame Create(const FrameFormat& format, Aspect aspect, const Guid& colorSpace);
    static Frame CreateCustom(const FrameFormat& format, Aspect aspect, size_t size);
    static Frame CreateCustom(const FrameFormat& format, Aspect aspect, size_t size, const Guid& colorSpace);
    static Frame CreateDiskAligned(const FrameFormat& format, Aspect aspect, uint32_t sectorSize,
                                   uint32_t pixelOffset);
    static Frame CreateRaw(size_t size, size_t alignment);

    // The same through the host's frame library, without a suite; also empty when no frame is made.
    static Frame CreatePlenar(const FrameFormat& format, Aspect aspect);
    static Frame CreatePlenar(const FrameFormat& format, Aspect aspect,
                              const zebmediatypes::ColorSpace& colorSpace);
    static Frame NewWithPlenar(const FrameFormat& format, const zebmediatypes::ColorSpace& colorSpace,
                               Aspect aspect);
    static Frame NewRawFrame(size_t size, size_t alignment);
    // The given part of a frame that the frame library made.
    static Frame CreateVideoSubFrame(const Frame& frame, const HostRect& area);

    explicit operator bool() const { return mQpix != nullptr; }
    Qpix Get() const { return mQpix.get(); }
    // Hands the reference over, usually to the host.
    [[nodiscard]] Qpix Release() { return mQpix.release(); }

    // These answer zeros for an empty frame, or when a suite is missing. The host may report a frame's
    // rows with a negative stride from its top row; the bytes and the picture start at the row lowest in
    // memory all the same, and the row bytes are positive.
    std::span<uint8_t> Bytes(BufferAccess access = BufferAccess::ReadWrite) const;
    int32_t RowBytes() const;
    FrameFormat Format() const;
    Aspect PixelAspect() const;
    // The same through a frame suite that the caller was handed, which may not be the importer's own. A pixel
    // format that the suite doesn't give stays the one that was preset.
    FrameFormat Format(const QpixSuite* suite, HostPixelFormat preset = {}) const;
    Aspect PixelAspect(const QpixSuite* suite) const;
    Importer::Picture Picture(BufferAccess access = BufferAccess::ReadWrite) const;

private:
    struct Dispose {
        void operator()(Qpix frame) const;
    };

    struct Rows {
        uint8_t* lowest = nullptr;
        int32_t rowBytes = 0;
    };
    Rows Layout(BufferAccess access, int32_t height) const;

    std::unique_ptr<QpixObject, Dispose> mQpix;
    std::optional<size_t> mRawSize;
};

// Whether the host supplies the suites through which frames are read and disposed of.
bool CanUseFrames();

} // namespace Importer
