// What the headers of an H.264 picture say about the edges between its slices.
#pragma once

#include <cstdint>
#include <span>

namespace Brasque {

// A unit's type is in the low bits of its header byte.
constexpr uint8_t kUnitTypeMask = 0x1F;
enum UnitType { kSlice = 1, kIDRSlice = 5, kSequenceParameterSet = 7, kPictureParameterSet = 8 };

// Whether each slice's macroblocks are final once that slice is decoded: the picture is a frame of
// macroblocks one above the other, not fields or pairs of them, its slices are all intra slices, and none is
// deblocked across its edges, which a decoder of many threads would do only when all slices are done. False
// when a parameter set is missing or a header can't be read. Each unit runs from its header byte to the next
// start code or further, with the sequence and picture parameter sets before the slices.
bool KeepsSlicesApart(std::span<const std::span<const uint8_t>> units);

} // namespace Brasque
