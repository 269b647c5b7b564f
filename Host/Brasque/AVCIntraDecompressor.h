// AVC-Intra. Its samples may use start codes or four-byte lengths, and may leave out the parameter sets,
// which are fixed for each class and raster.
#pragma once

#include "LibavDecompressor.h"

namespace Brasque {

class AVCIntraDecompressor final : public LibavDecompressor {
public:
    AVCIntraDecompressor() : LibavDecompressor(AV_CODEC_ID_H264) {}

private:
    bool TakeSettings(const CodecParams& params, const zebcore::proplist::PropList& properties) override;
    void Configure(AVCodecContext& context) const override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;
    CompressedSample MakeSelfContained(const CompressedSample& sample);

    int32_t mTableIndex = 0;
    std::vector<uint8_t> mRewritten;
};

// The sets that the index names, with start codes; empty for an unknown index.
const std::vector<uint8_t>& AVCIntraParameterSets(int32_t tableIndex);

} // namespace Brasque
