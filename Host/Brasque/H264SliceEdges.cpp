/*
 * Tells whether the slices among some H.264 units are all intra slices that the deblocking filter
 * doesn't join across their edges. KeepsSlicesApart goes through the units in order and files the
 * parameter sets by their ID. IsKeptApart then reads each slice's header with the sets it names,
 * so these must come before the slice. The headers have no field lengths of their own: each
 * optional field has to be read or skipped exactly, or all that follows is misread. Whatever can't
 * be read or isn't supported makes the answer false.
 */
#include "H264SliceEdges.h"

#include "H264Bits.h"

#include <array>
#include <climits>
#include <optional>

namespace Brasque {
namespace {

// The header byte has the unit's type in its low five bits and its reference value above them:
// 0x65 is type 5 with value 3.
constexpr int kRefIdcShift = 5;
constexpr size_t kMostSequenceSets = 32;
constexpr size_t kMostPictureSets = 256;
// More than any slice header of an intra slice takes before its deblocking.
constexpr size_t kSliceHeaderBytes = 96;
// More than any parameter set takes, with all its scaling lists.
constexpr size_t kParameterSetBytes = 2048;

// Only what determines which fields a slice header has, and how wide they are.
struct SequenceSet {
    bool hasColourPlanes = false;
    int frameNumberBits = 0;
    uint32_t orderType = 0;
    int orderBits = 0;
    bool hasOrderDeltas = false; // of order type 1
    bool isFramesOnly = false;
};

struct PictureSet {
    uint32_t sequenceSet = 0;
    bool hasBottomOrder = false;
    bool hasDeblockingControl = false;
    bool hasRedundantCount = false;
};

void SkipScalingList(H264Bits& bits, int size)
{
    constexpr uint32_t kScales = 256;
    uint32_t last = 8;
    uint32_t next = 8;
    for (int i = 0; i < size && !bits.Failed(); ++i) {
        // The negative change wraps as unsigned, which the remainder undoes: with a last of 8, a
        // change of -8 gives 256 % 256 = 0. From a 0 on, the list holds no more codes, so reading
        // on would eat the fields behind it.
        if (next != 0) next = (last + static_cast<uint32_t>(bits.Signed()) + kScales) % kScales;
        last = next == 0 ? last : next;
    }
}

bool HasChromaFormat(uint32_t profile)
{
    // Only these profiles have the chroma, depth and scaling fields. A wrong answer here would
    // shift everything read after them.
    constexpr std::array kProfiles{100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u};
    for (const uint32_t each : kProfiles)
        if (profile == each) return true;
    return false;
}

std::optional<std::pair<uint32_t, SequenceSet>> ReadSequenceSet(std::span<const uint8_t> unit)
{
    constexpr int kSmallLists = 6;
    constexpr int kSmallList = 16;
    constexpr int kLargeList = 64;
    constexpr uint32_t kSeparatePlanes = 3;
    constexpr uint32_t kLongestNumber = 12; // log2 of the largest frame number or order count, less 4
    H264Bits bits(unit, kParameterSetBytes);
    SequenceSet set;
    const uint32_t profile = bits.Bits(CHAR_BIT);
    bits.Bits(2 * CHAR_BIT); // constraints and level
    const uint32_t id = bits.Unsigned();
    if (HasChromaFormat(profile)) {
        const uint32_t chroma = bits.Unsigned();
        if (chroma == kSeparatePlanes) set.hasColourPlanes = bits.Bit();
        bits.Unsigned(); // luma depth
        bits.Unsigned(); // chroma depth
        bits.Bit();      // lossless bypass
        if (bits.Bit()) {
            const int lists = chroma == kSeparatePlanes ? 12 : 8;
            // The first six lists have 16 entries and the others 64. Each has a bit that says
            // whether it is present.
            for (int list = 0; list < lists; ++list)
                if (bits.Bit()) SkipScalingList(bits, list < kSmallLists ? kSmallList : kLargeList);
        }
    }
    const uint32_t frameNumberBits = bits.Unsigned();
    set.orderType = bits.Unsigned();
    if (set.orderType == 0) {
        const uint32_t orderBits = bits.Unsigned();
        // Checked before the cast, so the width stays between 4 and 16 bits.
        if (orderBits > kLongestNumber) return std::nullopt;
        set.orderBits = static_cast<int>(orderBits) + 4;
    } else if (set.orderType == 1) {
        // The bit says that the changes are always zero, hence left out of the slices.
        set.hasOrderDeltas = !bits.Bit();
        bits.Signed(); // offset for pictures that aren't references
        bits.Signed(); // from the top field to the bottom
        const uint32_t cycle = bits.Unsigned();
        // Also bounds the loop, since a damaged count could be huge.
        if (cycle > UINT8_MAX) return std::nullopt;
        for (uint32_t i = 0; i < cycle; ++i)
            bits.Signed();
    }
    bits.Unsigned(); // reference frames
    bits.Bit();      // gaps in frame numbers
    bits.Unsigned(); // width
    bits.Unsigned(); // height
    set.isFramesOnly = bits.Bit();
    // One test covers all the reads above, because a failure sticks and later reads just give 0.
    // The ID is checked here since the caller uses it as an index.
    if (bits.Failed() || id >= kMostSequenceSets || frameNumberBits > kLongestNumber) return std::nullopt;
    set.frameNumberBits = static_cast<int>(frameNumberBits) + 4;
    return std::pair(id, set);
}

std::optional<std::pair<uint32_t, PictureSet>> ReadPictureSet(std::span<const uint8_t> unit)
{
    H264Bits bits(unit, kParameterSetBytes);
    PictureSet set;
    const uint32_t id = bits.Unsigned();
    set.sequenceSet = bits.Unsigned();
    bits.Bit(); // entropy coding
    set.hasBottomOrder = bits.Bit();
    if (bits.Unsigned() != 0) return std::nullopt; // slice groups, whose slices needn't follow each other
    bits.Unsigned();                               // references of list 0
    bits.Unsigned();                               // of list 1
    bits.Bits(3);                                  // weighted prediction
    bits.Signed();                                 // first quantiser
    bits.Signed();                                 // of switching slices
    bits.Signed();                                 // chroma's offset
    set.hasDeblockingControl = bits.Bit();
    bits.Bit(); // constrained intra prediction
    set.hasRedundantCount = bits.Bit();
    // With the sequence set's ID checked too, IsKeptApart can use it as an index directly.
    if (bits.Failed() || id >= kMostPictureSets || set.sequenceSet >= kMostSequenceSets) return std::nullopt;
    return std::pair(id, set);
}

// Memory management operations: each number says how many numbers follow it.
bool SkipMarkingOperations(H264Bits& bits)
{
    constexpr uint32_t kMostOperations = 64;
    for (uint32_t count = 0; count < kMostOperations && !bits.Failed(); ++count) {
        // The numbers 3, 0, 1, 0 are operation 3 with its two operands, then the end. A read past
        // the end gives 0 as well and so answers true; IsKeptApart finds that failure in its last
        // line.
        switch (bits.Unsigned()) {
        case 0: return true;
        case 3: bits.Unsigned(); [[fallthrough]];
        case 1:
        case 2:
        case 6:
        case 4: bits.Unsigned(); break;
        case 5: break;
        default: return false;
        }
    }
    return false;
}

// Whether the slice is an intra slice that isn't deblocked across its edges, or not at all.
bool IsKeptApart(std::span<const uint8_t> unit,
                 const std::array<std::optional<SequenceSet>, kMostSequenceSets>& sequences,
                 const std::array<std::optional<PictureSet>, kMostPictureSets>& pictures)
{
    constexpr uint32_t kSliceTypes = 5;
    constexpr uint32_t kIntra = 2;
    constexpr uint32_t kSwitchingIntra = 4;
    constexpr uint32_t kNotDeblocked = 1;
    constexpr uint32_t kNotAcrossEdges = 2;
    H264Bits bits(unit, kSliceHeaderBytes);
    bits.Unsigned(); // first macroblock
    // Types 5 to 9 repeat 0 to 4 with the promise that the whole picture is of that type, so 7 is
    // intra like 2.
    const uint32_t type = bits.Unsigned() % kSliceTypes;
    const uint32_t pictureSet = bits.Unsigned();
    if (bits.Failed() || (type != kIntra && type != kSwitchingIntra) || pictureSet >= kMostPictureSets ||
        !pictures[pictureSet])
        return false;
    const PictureSet& picture = *pictures[pictureSet];
    // The picture set may name a sequence set that hasn't come up.
    if (!sequences[picture.sequenceSet]) return false;
    const SequenceSet& sequence = *sequences[picture.sequenceSet];
    // With frames only, the header also has no field flags to read after the frame number.
    if (!sequence.isFramesOnly) return false; // fields, or pairs of macroblocks
    // Without the control, slices carry no deblocking field and are filtered across their edges by
    // default.
    if (!picture.hasDeblockingControl) return false;

    if (sequence.hasColourPlanes) bits.Bits(2);
    bits.Bits(sequence.frameNumberBits);
    // An IDR slice has a picture ID here that other slices lack.
    if ((unit.front() & kUnitTypeMask) == kIDRSlice) bits.Unsigned();
    if (sequence.orderType == 0) {
        bits.Bits(sequence.orderBits);
        if (picture.hasBottomOrder) bits.Signed();
    } else if (sequence.orderType == 1 && sequence.hasOrderDeltas) {
        bits.Signed();
        if (picture.hasBottomOrder) bits.Signed();
    }
    if (picture.hasRedundantCount) bits.Unsigned();
    // Only reference pictures have marking data. In an IDR slice it is two flags; elsewhere one
    // flag says whether operations follow.
    if (unit.front() >> kRefIdcShift != 0) {
        if ((unit.front() & kUnitTypeMask) == kIDRSlice)
            bits.Bits(2); // no output of earlier pictures, long-term reference
        else if (bits.Bit() && !SkipMarkingOperations(bits))
            return false;
    }
    // Intra slices have no reference lists, weights or choice of CABAC table, so the quantiser
    // comes right after the marking.
    bits.Signed(); // quantiser
    if (type == kSwitchingIntra) bits.Signed();
    const uint32_t deblocking = bits.Unsigned();
    // The value 0 filters across edges. A failed read would give 0 too, but the test for failure
    // keeps a partly read code from counting.
    return !bits.Failed() && (deblocking == kNotDeblocked || deblocking == kNotAcrossEdges);
}

} // namespace

bool KeepsSlicesApart(std::span<const std::span<const uint8_t>> units)
{
    // These last for one call, so the units must include the sets that their slices need.
    std::array<std::optional<SequenceSet>, kMostSequenceSets> sequences;
    std::array<std::optional<PictureSet>, kMostPictureSets> pictures;
    bool hasSlice = false;
    for (const std::span<const uint8_t> unit : units) {
        // Both front() and H264Bits need at least the header byte.
        if (unit.empty()) continue;
        switch (unit.front() & kUnitTypeMask) {
        case kSequenceParameterSet: {
            const auto set = ReadSequenceSet(unit);
            if (!set) return false;
            // A later set with the same ID replaces the earlier one for the slices that follow.
            sequences[set->first] = set->second;
            break;
        }
        case kPictureParameterSet: {
            const auto set = ReadPictureSet(unit);
            if (!set) return false;
            pictures[set->first] = set->second;
            break;
        }
        case kSlice:
        case kIDRSlice:
            if (!IsKeptApart(unit, sequences, pictures)) return false;
            hasSlice = true;
            break;
        default: break;
        }
    }
    // Units without any slice prove nothing, so the answer is false.
    return hasSlice;
}

} // namespace Brasque
