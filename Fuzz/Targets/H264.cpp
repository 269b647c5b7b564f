// An H.264 byte stream: its units, its parameter sets and slice headers, and its family.

#include "ByteStreams.h"
#include "H264AccessUnit.h"

#include <boost/rational.hpp>

using namespace BitstreamUtils;

namespace {

// The answers are thrown away; what counts is that each can be computed from whatever the parser
// has accepted.
void AskEverything(const H264SequenceInfo& info)
{
    info.GetBitDepth();
    info.GetCroppedWidth();
    info.GetCroppedHeight();
    info.GetDisplaySize();
    info.GetHRDBitRate();
}

void ParseSequenceParameterSet(ByteSpan payload)
{
    // The parser needs bytes that it may change, and the fuzzer's input is read-only, so it works
    // on a copy. That copy has to live as long as the flag may still be set.
    std::vector<uint8_t> patchable(payload.begin(), payload.end());
    H264Parser::Impl parser;
    parser.ParsePatchable(patchable);
    AskEverything(parser.GetSequenceInfo());
    // Sets the opposite of the parsed value, so that the call asks for a real change.
    parser.SetFullRangeFlag(!parser.GetSequenceInfo().IsFullRange());
}

} // namespace

void Fuzz::TestOneInput(Input input)
{
    constexpr size_t kNalHeaderBytes = 1;
    const std::vector<NalUnit> units = SplitAndConvert(input, Standard::H264);
    CountParameterSets(units);
    Require(GetParameterSetSpan(units) <= input.size(), "the parameter sets lie within the stream");
    for (const NalUnit& unit : units) {
        // The minimum matters for an empty payload, as `subspan` must not start past the end.
        const ByteSpan payload = unit.payload.subspan(std::min(kNalHeaderBytes, unit.payload.size()));
        // Units of any other type go to the slice parser too, each with a new parser, so nothing
        // carries over from a parameter set.
        if (unit.type == AvcNal::kSPS)
            ParseSequenceParameterSet(payload);
        else
            H264Parser::Impl().ParseSliceHeader(payload);
    }

    ClassifyH264AccessUnit(input, ClassifyBy::SliceCount);
    try {
        H264AccessUnitInfo info;
        ClassifyH264AccessUnit(input, ClassifyBy::BitRate, &info);
    } catch (const boost::bad_rational&) {
        // The stated answer to a tick of no length.
    }
}
