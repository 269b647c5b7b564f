// The sound of a demux-decode engine's file, from any position and exact to the sample.
#pragma once

#include "AudioHandler.h"
#include "MainConceptAudioDecoder.h"
#include "VideoIndex.h"

namespace tovrin {

class DemuxAudio {
public:
    explicit DemuxAudio(const VideoIndex& index) : mIndex(index) {}
    DemuxAudio(const DemuxAudio&) = delete;
    DemuxAudio& operator=(const DemuxAudio&) = delete;

    HostResult InitAudio(imFileInfoRec8& info);
    HostResult GetAudio(const imImportAudioRec7& request);

private:
    void ConfigureHandler();
    HostResult ReadAudioSamples(int64_t start, uint32_t frames, std::span<uint8_t> raw, uint32_t& framesRead);
    int64_t FirstPacketAfter(int64_t position) const;
    HostResult DecodeThrough(int64_t packet);
    HostResult DecodeNextPacket();
    size_t BytesPerFrame() const;

    const VideoIndex& mIndex;
    Importer::AudioHandler mAudioHandler;
    std::optional<MainConceptAudioDecoder> mAudioDecoder;
    std::optional<int64_t> mAudioPacket; // where demultiplexer and decoder stand
    std::vector<uint8_t> mDecoded;       // the packet before that
};

// The object type that the AAC decoder is set up with.
uint32_t MapAACProfile(CodecSDK::StreamType type, uint16_t profile);
AudioSampleType SampleTypeOf(const AudioStreamFormat& format);

} // namespace tovrin
