// The few header fields of a coded MPEG-2 picture that the importer reads or rewrites itself.
#pragma once

#include <cstdint>
#include <span>

namespace Tarquil {

enum class PictureType { None = 0, I = 1, P = 2, B = 3 };

// What the headers up to a sample's first picture header say.
struct PictureHeaders {
    PictureType type = PictureType::None;
    int temporalReference = 0;
    bool hasSequenceHeader = false;
    bool opensClosedGroup = false;
};

PictureHeaders ReadPictureHeaders(std::span<const uint8_t> sample);

// How many frames later than the first picture the second is shown, when both are of one group.
int TemporalDistance(const PictureHeaders& first, const PictureHeaders& second);

struct GroupTimecode {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
};

// Rewrites the time code of the sample's group-of-pictures header, if it has one.
void StampGOPTimecode(std::span<uint8_t> sample, const GroupTimecode& time);

} // namespace Tarquil
