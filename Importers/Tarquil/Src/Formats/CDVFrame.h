// Reads the packs of one DV frame (IEC 61834). A frame repeats each value many times, so values are taken by
// a vote, and a few damaged packs don't decide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Tarquil {

struct DVRecordingDate {
    uint32_t day = 0;
    uint32_t month = 0;
    uint32_t year = 0;

    bool operator==(const DVRecordingDate&) const = default;
};

struct DVRecordingTime {
    uint32_t hours = 0;
    uint32_t minutes = 0;
    uint32_t seconds = 0;

    bool operator==(const DVRecordingTime&) const = default;
};

struct DVTimecode {
    DVRecordingTime time;
    uint32_t frames = 0;
    bool dropFrame = false;

    bool operator==(const DVTimecode&) const = default;
};

struct DVAspectPack {
    bool isWideScreen = false;
    uint32_t value = 0;

    bool operator==(const DVAspectPack&) const = default;
};

// How the picture fills the raster, according to the source-control pack.
enum class DVDisplayMode { Normal, Letterbox, FullWide, Letterbox14By9, Wide14By9 };

class CDVFrame {
public:
    // The bytes must outlive the object. Only the DIF sequences that they hold whole are read.
    explicit CDVFrame(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    bool Is60Hz() const;
    std::optional<DVTimecode> GetTimecode() const;
    std::optional<DVRecordingTime> GetRecordingTime() const;
    std::optional<DVRecordingDate> GetRecordingDate() const;
    std::optional<DVDisplayMode> GetSourceControl() const;
    // The first aspect pack, which says whether the picture is wide.
    std::optional<DVAspectPack> IsWideScreen() const;

    struct Pack {
        uint8_t header, pc1, pc2, pc3, pc4;
    };

private:
    size_t SequenceCount() const;
    Pack PackAt(size_t sequence, size_t offset) const;
    Pack VideoPack(size_t sequence, size_t index) const;
    std::vector<Pack> SubcodePacks(uint8_t header) const;

    std::span<const uint8_t> mBytes;
};

} // namespace Tarquil
