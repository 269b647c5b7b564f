// The most that a file can make the parser, and those who trust its answers, take on. A day's recording fits.
// Nesting needs no limit: every box is looked for at a fixed depth.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace QT::Limits {

constexpr uint64_t kMebibyte = uint64_t{1} << 20;

// A limit that grows with the file.
struct Growing {
    uint64_t always = 0;
    uint64_t perByte = 0;

    constexpr uint64_t For(uint64_t fileSize) const
    {
        constexpr uint64_t kLargestCounted = uint64_t{1} << 40;
        return always + perByte * std::min(fileSize, kLargestCounted);
    }
};

constexpr size_t kTopLevelBoxes = 65'536;
constexpr uint64_t kMovieBoxSize = 1024 * kMebibyte;
constexpr size_t kTracks = 256;
constexpr size_t kDescriptions = 4096;
constexpr size_t kMetadataKeyLength = 1024;

constexpr int32_t kPictureSide = 16'384;
constexpr int64_t kPicturePixels = int64_t{16'384} * 8192;
// Any file may hold 8K pictures. Larger ones take gigabytes to decode, so their own file must be large too.
constexpr Growing kPixelsInOwnFile{48 * kMebibyte, 16};
constexpr uint32_t kChannelsInTrack = 64;
constexpr uint32_t kChannelsInMovie = 256;
constexpr uint32_t kSampleRate = 12'288'000;

// A few bytes can list any number of samples of any size. So a track may list one sample for each byte of its
// file, each as large as the file, and beyond that only what is allowed for media that isn't there to see.
constexpr uint64_t kSamples = 32'000'000;
constexpr uint64_t kUnwrittenSamples = 65'536;
constexpr uint64_t kReferencedSamples = 5'200'000;
constexpr uint64_t kSampleSize = 512 * kMebibyte;
constexpr uint64_t kUnwrittenSampleSize = 16 * kMebibyte;

// For all tracks together. Each stream lists the samples for itself, and libavformat searches them for each
// edit.
constexpr Growing kEntriesInAllStreams{8 * kMebibyte, 4};
constexpr Growing kEntriesTimesEdits{1024 * kMebibyte, 1024};

// Samples may share their bytes. This bounds those that are read in one go: a track's captions, or the
// pictures from one sync sample to the next.
constexpr Growing kBytesReadTogether{16 * kMebibyte, 1};

// Boxes looked at in one caption sample.
constexpr int kCaptionBoxes = 8;

// Small enough for a few to be added without overflow.
constexpr int64_t kTime = int64_t{1} << 60;
constexpr uint64_t kFileOffset = uint64_t{1} << 60;

} // namespace QT::Limits
