// The colour look that some cameras store in a movie's metadata, as the host's grading effect takes it.
#pragma once

#include <HostSDK/Packed.h>

#include <cstdint>

namespace Tarquil {

// The record doesn't carry the look: it says where in the file the look is.
struct EmbeddedLookRecord {
    static constexpr size_t kShortestPath = 3;
    static constexpr size_t kLongestPath = 2048;

    std::array<char, 4> magic{'Q', 'Z', 'L', 'T'};
    Packed<uint32_t> version = 2;
    Packed<uint32_t> size;
    Packed<uint32_t> checksum; // the raw CRC-32 register; 0 on a host without looks
    Packed<uint64_t> fileOffset;
    std::array<char16_t, kLongestPath + 1> path{};
};
ASSERT_OFFSET(EmbeddedLookRecord, path, 24);
static_assert(sizeof(EmbeddedLookRecord) == 4122);

} // namespace Tarquil
