// The work on an Annex B stream that is the same for H.264 and HEVC.
#pragma once

#include "AnnexB.h"
#include "FuzzTarget.h"

#include <algorithm>

namespace Fuzz {

// Answers the units, whose payloads point into the input.
inline std::vector<BitstreamUtils::NalUnit> SplitAndConvert(Input input, BitstreamUtils::Standard standard)
{
    using namespace BitstreamUtils;
    HasSequenceParameterSet(input, standard);

    const auto block = std::make_shared<zebcore::allocator::RecycledMemory>(input.size());
    std::ranges::copy(input, block->Data());
    ConvertAnnexBToLengthPrefixed(block, standard);

    // Small, so that parameter sets often don't fit.
    std::vector<uint8_t> record(64);
    const auto written = BuildDecoderConfigurationRecord(standard, input, record);
    Require(written.value_or(0) <= record.size(), "the configuration record fits its destination");

    std::vector<NalUnit> units = FindNalUnits(input, standard);
    for (const NalUnit& unit : units)
        Require(unit.offset + unit.startCodeLength + unit.payload.size() <= input.size(),
                "a unit ends within the stream");
    return units;
}

} // namespace Fuzz
