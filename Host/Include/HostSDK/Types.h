// The small values that records and suites have in common.
#pragma once

#include <zebmediatypes/FourCC.h>

#include <array>

// One counted reference to a host frame or raw buffer. Whoever gets one disposes of it once.
using Qpix = struct QpixObject*;

// Names one opened clip to the frame cache and the decoder pools; never 0 for a real clip.
using PoolID = uint32_t;

// Clip IDs count a file's streams. Only this one can carry video.
inline constexpr uint32_t kVideoStream = 0;

// Text that the host owns, made and disposed of through the string suite. All zeros is the empty string.
struct HostString {
    std::array<uint64_t, 2> opaque{};
};

// A GUID as 36 characters and a NUL.
using GuidText = std::array<char, 37>;

// A size of 0 x 0 stands for the clip's own size in a request, and for any size in a cache look-up.
struct FrameFormat {
    int32_t width = 0;
    int32_t height = 0;
    HostPixelFormat pixelFormat{};

    bool operator==(const FrameFormat&) const = default;
};

struct HostRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

enum class FieldType : uint8_t { Progressive = 0, UpperFirst = 1, LowerFirst = 2, Undetermined = 3 };

enum class AlphaType : uint8_t { Unset = 0, Straight = 1, Opaque = 5 };

enum class AudioSampleType : uint32_t {
    Unset = 0,
    Unsigned8 = 1,
    Signed8 = 2,
    Signed16 = 3,
    Signed24 = 4,
    Signed32 = 5,
    Float64 = 7,
    Signed16BigEndian = 8,
    Signed24BigEndian = 9,
    Signed32BigEndian = 10,
    Float32 = 11,
    Compressed = 12,
    Other = 14,
};
