// Turns an uncompressed or DV sample, as the file has it, into a host frame.
#pragma once

#include "Frame.h"

namespace Importer {

enum class RepackMode {
    Copy,      // the rows differ at most in their padding
    ARGB32,    // top-down A, R, G, B to 'bgra'
    RGB24,     // top-down R, G, B to 'bgra'
    R210,      // big-endian words of video-range 10-bit RGB to 'RGB1'
    SwapWords, // big-endian 'RGB1'
};

// Whether such a sample is byte for byte the frame, so that it can be read straight into it.
bool IsStoredAsFrame(size_t sampleSize, RepackMode mode, const Frame& frame);

// False when such a sample is too small for the frame's picture, or the mode doesn't lead to its format.
bool CanFillFrame(size_t sampleSize, RepackMode mode, const Frame& frame);

// The sample's rows are all of one length and fill it. False, with the frame not to be used, on failure.
[[nodiscard]] bool RepackOutputBuffer(std::span<const uint8_t> sample, RepackMode mode, const Frame& frame);

} // namespace Importer
