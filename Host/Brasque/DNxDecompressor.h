// DNxHD and DNxHR. An older DNxHD sample may carry alpha after its frame: as a full-range plane of 8 bits, or
// of 10 bits packed from the highest bit on, or as the luma of a second frame.
#pragma once

#include "LibavDecompressor.h"

namespace Brasque {

class DNxDecompressor final : public LibavDecompressor {
public:
    DNxDecompressor() : LibavDecompressor(AV_CODEC_ID_DNXHD) {}

private:
    bool TakeSettings(const CodecParams& params, const zebcore::proplist::PropList& properties) override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;
    Decoded DecodeWithAlpha(const CompressedSample& sample, HostPixelFormat destination);
    bool DecodeAlphaFrame(const CompressedSample& frame, HostPixelFormat destination);
    bool UnpackAlphaPlane(std::span<const uint8_t> plane);
    size_t PixelCount() const;
    void ReserveAlpha();
    void StoreAlpha(size_t pixel, int value);

    size_t mFrameBytes = 0;
    int mBits = 0;
    bool mHasLegacyAlpha = false;
    std::vector<uint8_t> mWhole; // a sample that was cut short, made up to the frame's size
    std::vector<uint8_t> mAlpha; // of the described size, with samples as wide as the picture's
};

} // namespace Brasque
