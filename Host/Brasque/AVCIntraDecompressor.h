// AVC-Intra. Its samples may use start codes or four-byte lengths, and may leave out the parameter sets,
// which are fixed for each class and raster.
#pragma once

#include "LibavDecompressor.h"

namespace Brasque {

// An importer lends about one of these for every two cores, so a picture's slices are decoded on threads of
// its own. But with slice threads libavcodec neither hides nor reports the slices that a damaged picture
// lacks, and what a damaged picture leaves behind spoils the next. So a picture that isn't plainly whole goes
// to a decoder of one thread, which hides its damage and says so, and every other gets a new decoder.
class AVCIntraDecompressor final : public LibavDecompressor {
public:
    explicit AVCIntraDecompressor(bool usesSliceThreads = true)
        : LibavDecompressor(AV_CODEC_ID_H264), mUsesSliceThreads(usesSliceThreads)
    {}

private:
    bool TakeSettings(const CodecParams& params, const zebcore::proplist::PropList& properties) override;
    void Configure(AVCodecContext& context) const override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;
    CompressedSample MakeSelfContained(const CompressedSample& sample);
    std::optional<size_t> MeasureWholeSlices(std::span<const uint8_t> sample) const;
    Decoded DecodeOnOneThread(const CompressedSample& sample, HostPixelFormat destination);

    const bool mUsesSliceThreads;
    int32_t mTableIndex = 0;
    std::vector<uint8_t> mRewritten;
    size_t mWholeSliceBytes = 0; // of the pictures of this stream; 0 until one has been decoded
    std::unique_ptr<AVCIntraDecompressor> mOneThread;
};

// The sets that the index names, with start codes; empty for an unknown index.
const std::vector<uint8_t>& AVCIntraParameterSets(int32_t tableIndex);

} // namespace Brasque
