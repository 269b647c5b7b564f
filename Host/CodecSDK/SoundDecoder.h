// Turns the packets of one sound track into interleaved samples.
#pragma once

#include "LibavDecoder.h"
#include "MovieIndex.h"

namespace CodecSDK {

// libavcodec numbers its codecs family by family. A-law and mu-law count as PCM.
constexpr bool IsPCM(uint32_t codec)
{
    return codec >= AV_CODEC_ID_PCM_S16LE && codec < AV_CODEC_ID_ADPCM_IMA_QT;
}

constexpr bool IsADPCM(uint32_t codec)
{
    return codec >= AV_CODEC_ID_ADPCM_IMA_QT && codec < AV_CODEC_ID_AMR_NB;
}

class SoundDecoder {
public:
    // Nothing when there is no decoder for the codec, or it refuses the settings.
    static std::optional<SoundDecoder> Open(const SoundCodec& codec, std::span<const uint8_t> codecData);

    struct Discovery {
        SoundFormat format;
        int64_t frameCount = 0; // of the packet's first block
    };

    // What the packet decodes to. Descriptions can't be trusted with this: HE-AAC doubles their rate, and
    // many claim two channels whatever the stream holds.
    std::optional<Discovery> Discover(std::span<const uint8_t> packet);

    // The packet's samples in that format, valid until the next call. A damaged packet has few or none.
    std::span<const uint8_t> Decode(std::span<const uint8_t> packet, const SoundFormat& format);

private:
    explicit SoundDecoder(Libav::Decoder decoder) : mDecoder(std::move(decoder)) {}

    Libav::Decoder mDecoder;
    std::vector<uint8_t> mSamples;
};

void FillWithSilence(std::span<uint8_t> samples, const SoundFormat& format);

} // namespace CodecSDK
