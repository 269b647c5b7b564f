// The host's own side of frames: the kinds that only the suites make, their limits, and hooks for tests.
#pragma once

#include "FaultCountdown.h"

#include <HostPicture.h>
#include <Plenar/Plenar.h>

namespace Host {

// Room for 8K in four floats a pixel.
inline constexpr int32_t kLongestFrameSide = 32768;
inline constexpr size_t kLargestFrameBytes = size_t{768} << 20;

struct FrameDescription {
    FrameFormat format;
    zebmediatypes::PixelAspectRatio aspect{};
    zebmediatypes::ColorSpace colorSpace{};
};

// The pixels start `offset` bytes after a multiple of `alignment`, and the memory ends at one.
struct FramePlacement {
    size_t alignment = 1;
    size_t offset = 0;
};

// Both answer null when they can't.
Pln::PlenarPtr CreatePictureFrame(const FrameDescription& description, FramePlacement placement = {});
Pln::PlenarPtr CreateDataFrame(const FrameDescription& description, size_t size,
                               FramePlacement placement = {});

Lmb::Picture PictureOf(const Pln::Plenar& frame);
// The memory that a frame keeps from other uses.
size_t FootprintOf(const Pln::Plenar& frame);

// Frames and raw buffers, however many references each has.
int LiveFrameCount();
FaultCountdown& FrameAllocationFault();

} // namespace Host
