// From the way a movie stores its samples to the way the MP4 demultiplexer delivers them.
#pragma once

#include <CodecSDK/MP4Demuxer.h>

#include <optional>
#include <span>
#include <vector>

namespace CodecSDK {

// The sample rates that an AAC configuration and an ADTS header name by their index.
inline constexpr uint32_t kAACSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                               22050, 16000, 12000, 11025, 8000,  7350};

// How the samples of a picture track are rewritten, and their header.
struct PictureFraming {
    static constexpr size_t kDeliveredLengthBytes = 4;

    // A damaged configuration gives as much of the header as could be read.
    PictureFraming(StreamType type, std::span<const uint8_t> codecData);
    void Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const;

    std::vector<uint8_t> header;
    size_t lengthBytes = kDeliveredLengthBytes;
};

// Puts an ADTS header before each packet of AAC.
class ADTSFraming {
public:
    // Nothing for a kind of AAC that ADTS can't describe.
    static std::optional<ADTSFraming> FromConfiguration(std::span<const uint8_t> codecData);
    // A packet too long for a frame leaves just the header.
    void Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const;

    uint16_t Profile() const { return mProfile; }

private:
    uint16_t mProfile = 0;
    uint32_t mRateIndex = 0;
    uint32_t mChannelLayout = 0;
    std::vector<uint8_t> mProgram; // the element that describes a layout without a number
};

// The size of the frame that the bytes begin with, or 0.
size_t ADTSFrameSize(std::span<const uint8_t> bytes);

struct MPEGAudioHeader {
    static std::optional<MPEGAudioHeader> Read(std::span<const uint8_t> bytes);

    uint32_t channelCount = 0;
    size_t frameSize = 0;
};

} // namespace CodecSDK
