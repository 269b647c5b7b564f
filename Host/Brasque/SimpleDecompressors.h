// The decompressors that need only a word or two more than libavcodec's defaults.
#pragma once

#include "LibavDecompressor.h"

#include <utility>

namespace Brasque {

// A sample is one picture, or two of half the described height, which are its fields.
class JPEGDecompressor final : public LibavDecompressor {
public:
    JPEGDecompressor() : LibavDecompressor(AV_CODEC_ID_MJPEG) {}

private:
    bool TakeSettings(const CodecParams& params, const zebcore::proplist::PropList& properties) override;
    void Configure(AVCodecContext& context) const override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;

    bool mStoresLowerFieldFirst = false;
};

// libavcodec keeps each band of a picture, and much of its header, until a later picture replaces it, so a
// picture that lacks a band, ends one early or misses a tag would show the rest from the picture before. Such
// a picture is decoded again on a new decoder.
class CineformDecompressor final : public LibavDecompressor {
public:
    CineformDecompressor() : LibavDecompressor(AV_CODEC_ID_CFHD) {}

private:
    void Opened(AVCodecContext& context) override;
    const AVFrame* DecodeOn(Libav::Decoder& decoder, const CompressedSample& sample,
                            bool& isDamaged) override;

    std::optional<uint64_t> mFirstPath; // of the decoder's first picture, once it has given one
};

// Intra-only MPEG-2 that codes lines of the vertical blanking above the picture.
class IMXDecompressor final : public LibavDecompressor {
public:
    IMXDecompressor() : LibavDecompressor(AV_CODEC_ID_MPEG2VIDEO) {}

private:
    void Configure(AVCodecContext& context) const override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;
};

// One codec type stands for all kinds of Hap, so the kind is read from each sample.
class HapDecompressor final : public LibavDecompressor {
public:
    HapDecompressor() : LibavDecompressor(AV_CODEC_ID_HAP) {}

private:
    void Configure(AVCodecContext& context) const override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;

    uint32_t mCodecTag = 0;
};

// Keeps its picture from sample to sample, for the next one to change.
class AnimationDecompressor final : public LibavDecompressor {
public:
    AnimationDecompressor() : LibavDecompressor(AV_CODEC_ID_QTRLE) {}

private:
    bool TakeSettings(const CodecParams& params, const zebcore::proplist::PropList& properties) override;
    void Configure(AVCodecContext& context) const override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;
    bool DecodesWithoutFrame() const override;
    void ForgetPictures() override;

    uint16_t mDepth = 0;
    bool mHasDeltaFrames = false;
    std::array<uint32_t, AVPALETTE_COUNT> mPalette{};
};

} // namespace Brasque
