// Video frames as objects. A Qpix is a counted reference to one of them, for use with the suites.
#pragma once

#include <HostSDK/Types.h>
#include <Ostrel/ColorSpaces.h>
#include <zebmediatypes/PixelAspectRatio.h>
#include <zebmediatypes/PixelFormat.h>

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

// What makes a frame answers a negative status, and leaves the slot empty, when it can't; what makes a Qpix
// answers null then. Every caller passes false for both flags of CreatePlenar.
int32_t CreatePlenar(PlenarPtr* frame, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                     zebmediatypes::PixelAspectRatio aspect, bool flag, bool flag2);
int32_t CreatePlenar(PlenarPtr* frame, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                     zebmediatypes::PixelAspectRatio aspect, const zebmediatypes::ColorSpace& colorSpace,
                     bool flag, bool flag2);
// A frame that holds the given part of the source's picture.
int32_t CreateVideoSubFrame(PlenarPtr* part, const PlenarPtr& source, const HostRect& area);

Qpix NewQpixFromPlenar(const PlenarPtr& frame);
Qpix NewQpixWithPlenar(HostPixelFormat format, const HostRect& bounds,
                       const zebmediatypes::ColorSpace& colorSpace, zebmediatypes::PixelAspectRatio aspect);
Qpix NewQpixWithRawFrame(size_t size, size_t alignment);
PlenarPtr GetPlenarFromQpix(Qpix frame);
// The same as the Qpix suite's dispose.
void DisposeQpixFromPlenar(Qpix frame);

} // namespace Pln
