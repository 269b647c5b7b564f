// A byte range of a file, widened to whole sectors so that it can be read unbuffered.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Importer {

// 0 when the unit is.
constexpr uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    return unit == 0 ? 0 : (value + unit - 1) / unit * unit;
}

struct SectorRange {
    // The sector size must not be 0.
    constexpr SectorRange(uint64_t offset, size_t wantedSize, uint32_t sectorSize)
        : start(offset - offset % sectorSize),
          lead(offset % sectorSize),
          size(wantedSize),
          length(RoundUp(lead + wantedSize, sectorSize))
    {}

    // The file may end within the last sector, but not before the last wanted byte.
    constexpr bool IsCoveredBy(size_t bytesRead) const { return bytesRead >= lead + size; }

    uint64_t start; // where the read begins
    size_t lead;    // the bytes read before the first wanted one
    size_t size;    // the wanted bytes
    size_t length;  // all bytes to read
};

} // namespace Importer
