// H.264, HEVC and MPEG-4 Visual. Each sample gives its own picture at once, whatever the display order. The
// parameters are the stream's header, for the first two their parameter sets after start codes; the units
// of their samples follow four-byte lengths.
#pragma once

#include "LibavDecompressor.h"

namespace Brasque {

class InterFrameDecompressor final : public LibavDecompressor {
public:
    using LibavDecompressor::LibavDecompressor;

private:
    bool TakeSettings(const CodecParams& params, const zebcore::proplist::PropList&) override;
    std::span<const uint8_t> Header() const override { return mHeader; }
    void Configure(AVCodecContext& context) const override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;
    void ForgetPictures() override;

    static int NotePicture(AVCodecContext* context, AVFrame* picture, int flags);
    bool PutStartCodes(std::span<const uint8_t> sample);
    std::shared_ptr<AVFrame> KeepPicture() const;

    CodecParams mHeader;
    std::vector<uint8_t> mPacket;
    const AVFrame* mDecodersPicture = nullptr; // of the sample that is being decoded
    std::shared_ptr<AVFrame> mPicture;
    std::shared_ptr<AVFrame> mReferencePlane; // the last one of MPEG-4, unless it was damaged
};

} // namespace Brasque
