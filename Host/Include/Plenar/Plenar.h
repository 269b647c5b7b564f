// Video frames as objects. A Qpix is a counted reference to one of them, for use with the suites.
#pragma once

#include <HostSDK/Types.h>
#include <Ostrel/ColorSpaces.h>
#include <zebmediatypes/PixelAspectRatio.h>

#include <memory>
#include <span>

namespace Pln {

class Plenar {
public:
    virtual ~Plenar() = default;

    virtual FrameFormat Format() const = 0;
    virtual zebmediatypes::PixelAspectRatio PixelAspect() const = 0;
    virtual zebmediatypes::ColorSpace ColorSpace() const = 0;
    virtual int32_t RowBytes() const = 0;
    // Laid out as the pixel-format table says for the frame's format and size.
    virtual std::span<uint8_t> Pixels() const = 0;
};
using PlenarPtr = std::shared_ptr<Plenar>;

// Everything that makes a frame or a Qpix answers null when it can't.

PlenarPtr CreatePlenar(const FrameFormat& format, zebmediatypes::PixelAspectRatio aspect,
                       const zebmediatypes::ColorSpace& colorSpace = {});
// A frame that holds the given part of the source's picture.
PlenarPtr CreateVideoSubFrame(const PlenarPtr& source, const HostRect& area);

Qpix NewQpixFromPlenar(const PlenarPtr& frame);
Qpix NewQpixWithPlenar(const FrameFormat& format, zebmediatypes::PixelAspectRatio aspect,
                       const zebmediatypes::ColorSpace& colorSpace = {});
Qpix NewQpixWithRawFrame(size_t size, size_t alignment);
PlenarPtr GetPlenarFromQpix(Qpix frame);
// The same as the Qpix suite's dispose.
void DisposeQpixFromPlenar(Qpix frame);

} // namespace Pln
