// An HEVC byte stream: its units and its sequence parameter sets.

#include "ByteStreams.h"
#include "HEVCParser.h"

using namespace BitstreamUtils;

void Fuzz::TestOneInput(Input input)
{
    constexpr size_t kNalHeaderBytes = 2;
    // One parser takes every sequence parameter set of the input in turn, and the check below
    // follows each Parse without looking at how it went.
    HEVCParser parser;
    for (const NalUnit& unit : SplitAndConvert(input, Standard::HEVC)) {
        // A shorter payload has to go before subspan, whose offset may not pass the end; one of
        // exactly two bytes gives an empty span.
        if (unit.type != HevcNal::kSPS || unit.payload.size() < kNalHeaderBytes) continue;
        parser.Parse(unit.payload.subspan(kNalHeaderBytes));
        const HEVCSequenceInfo& info = parser.GetSequenceInfo();
        Require(parser.GetCroppedWidth() <= info.pic_width_in_luma_samples &&
                    parser.GetCroppedHeight() <= info.pic_height_in_luma_samples,
                "cropping never enlarges the picture");
    }
}
