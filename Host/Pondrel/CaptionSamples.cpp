/*
 * Walks the boxes within each caption sample and notes where the caption payloads lie in the file,
 * as extents rather than bytes.
 */
#include "CaptionSamples.h"

#include "MovieLimits.h"

namespace QT {
namespace {

std::optional<CaptionSample> LocateCaption(const MovieFile& file, const SampleRecord& sample, uint64_t number)
{
    std::optional<FileExtent> first;
    std::optional<FileExtent> second;
    uint64_t offset = sample.fileOffset;
    // The cap bounds the work on a sample full of tiny boxes. RequireJustifiedClaims weighs
    // caption entries by the same limit, so the two belong together.
    for (int seen = 0; seen < Limits::kCaptionBoxes; ++seen) {
        const std::optional<BoxHeader> box = file.ReadBoxHeaderAt(offset, sample.fileOffset + sample.size);
        if (!box) break;
        const FileExtent payload{offset + box->headerSize, static_cast<uint32_t>(box->PayloadSize())};
        if (!first && (box->type == "cdat"_fourcc || box->type == "ccdp"_fourcc)) first = payload;
        if (!second && box->type == "cdt2"_fourcc) second = payload;
        offset += box->boxSize;
    }
    if (!first && !second) return std::nullopt;
    return CaptionSample{number, sample.timeOffset, sample.duration,
                         first.value_or(FileExtent{sample.fileOffset, 0}), second};
}

} // namespace

std::vector<CaptionSample> LocateCaptions(const MovieFile& file, const SampleTable& samples)
{
    std::vector<CaptionSample> captions;
    uint64_t bytes = 0;
    // The first sample that starts at or past the end of the file ends the list, even if later
    // ones lie within it.
    for (size_t number = 0; number < samples.size() && samples[number].fileOffset < file.Size(); ++number) {
        bytes += samples[number].size;
        Require(bytes <= Limits::kBytesReadTogether.For(file.Size()));
        if (const auto caption = LocateCaption(file, samples[number], number)) captions.push_back(*caption);
    }
    return captions;
}

} // namespace QT
