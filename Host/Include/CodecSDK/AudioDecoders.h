// The codec SDK's elementary audio decoders. A copy takes one whole frame, or nothing when the bytes don't
// begin with one, and writes it to the registered output as interleaved 16-bit samples. A damaged frame is
// taken, and has the size 0.
#pragma once

#include <CodecSDK/BufStream.h>
#include <CodecSDK/Callbacks.h>

namespace CodecSDK {

inline constexpr uint32_t kFrameDecoded = 1;

struct OutputRegistration {
    Packed<uint8_t*> destination;
    Packed<uint32_t> byteCount; // before a copy, the room there is; after it, the bytes written
};
static_assert(sizeof(OutputRegistration) == 12);

// All ones leaves a setting to the decoder.
struct AACSetup {
    static constexpr uint32_t kFramesWithHeaders = 2;
    static constexpr uint32_t kSixteenBits = 2;

    uint32_t framing;
    uint32_t objectType;
    uint32_t sampleRate;
    uint32_t channelCount;
    std::array<uint8_t, 52> reserved0;
    uint32_t bytesPerSample;
    std::array<uint8_t, 56> reserved1;
};
ASSERT_OFFSET(AACSetup, bytesPerSample, 68);
static_assert(sizeof(AACSetup) == 128);

struct AudioOutputFormat {
    Reserved<52> reserved{};
    uint32_t channelCount = 0;
    uint32_t bitsPerSample = 0;
};
ASSERT_OFFSET(AudioOutputFormat, bitsPerSample, 56);

// Null when there is no memory. A decoder is disposed of through its free operation.
bufstream* NewAACDecoder(const Callbacks& callbacks);
bufstream* NewMPEGAudioDecoder(const Callbacks& callbacks);

} // namespace CodecSDK
