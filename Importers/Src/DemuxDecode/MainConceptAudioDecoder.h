// One of the codec SDK's elementary audio decoders, for AAC or for MPEG audio.
#pragma once

#include <Brasque/Decompressor.h>
#include <CodecSDK/AudioDecoders.h>
#include <CodecSDK/MP4Demuxer.h>

namespace tovrin {

class MainConceptAudioDecoder {
public:
    using Error = Brasque::CodecErrorType;

    struct Description {
        CodecSDK::StreamType streamType{};
        uint32_t channels = 0;
        uint32_t sampleRate = 0;
        uint32_t objectType = 0;
        std::span<const uint8_t> header{}; // of MPEG audio; needed until the last Init
    };

    struct Decoded {
        Error error = Error::None;
        size_t bytes = 0;
    };

    explicit MainConceptAudioDecoder(const Description& description) : mDescription(description) {}

    // Starts afresh, with a new decoder.
    Error Init();
    // Decodes until the packet is used up or the output is full.
    Decoded Decode(std::span<const uint8_t> packet, std::span<uint8_t> output, bool skipFirstFrame = false);

    bool IsAAC() const { return CodecSDK::IsAAC(mDescription.streamType); }
    bool IsMPEGAudio() const;
    uint32_t GetBytesPerSample() const { return mBytesPerSample; }

private:
    struct Abort {
        void operator()(bufstream* decoder) const;
    };

    void CreateAudioDecoder();
    Error ConfigureDecoder();
    Error ConfigureAAC();
    Error ConfigureMPEGAudio();
    int32_t Tell(CodecSDK::AuxiliaryID id, void* data = nullptr, uint32_t size = 0);
    size_t Push(std::span<const uint8_t> bytes);
    size_t DecodedFrameBytes(const CodecSDK::OutputRegistration& room);

    std::unique_ptr<bufstream, Abort> mDecoder;
    Description mDescription;
    uint32_t mBytesPerSample = 0;
};

} // namespace tovrin
