/*
 * Finds the audio packets that a request covers, decodes them and copies out the wanted samples.
 * InitAudio must succeed first, as it creates the decoder and sets up mAudioHandler. GetAudio then
 * goes through that handler, whose callback ReadAudioSamples looks packets up by position and
 * copies from mDecoded. DecodeThrough and DecodeNextPacket fill that buffer and keep in
 * mAudioPacket the number of the next packet to demultiplex; while it is empty, the next read
 * seeks.
 */
#include "DemuxAudio.h"

#include "Text.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace tovrin {
namespace {

using CodecSDK::StreamType;
using Importer::AudioHandler;

// Decoded before a wanted packet: enough for the overlap of transforms and the repeated headers of HE-AAC.
constexpr int64_t kPreRollPackets = 32;
constexpr size_t kPacketBufferBytes = 8 << 10;

// The audio path passes the decoder's and the engine's own codes on to the host.
HostResult AsHostResult(auto code)
{
    // Successes pass through here too, so the decoder's None must have the number of
    // HostResult::Ok, or the loop in DecodeThrough would stop after one packet.
    return static_cast<HostResult>(code);
}

} // namespace

// Profiles 0 to 3 go up by one, so 1 becomes 2; a larger one falls back to 1, and other stream
// types get 0.
uint32_t MapAACProfile(StreamType type, uint16_t profile)
{
    constexpr uint16_t kLastProfile = 3;
    if (type != StreamType::AAC) return 0;
    return profile <= kLastProfile ? profile + 1 : 1;
}

// PCM with 48 bits and 2 channels has 48 / 8 / 2 = 3 bytes a sample, hence Signed24. The channel
// count must not be zero, which InitAudio checks beforehand.
AudioSampleType SampleTypeOf(const AudioStreamFormat& format)
{
    using enum StreamType;
    constexpr StreamType kPCMTypes[] = {PCM, DVDPCM, TransportPCM, AES3, MoviePCM};
    if (std::ranges::count(kPCMTypes, format.streamType) == 0) return AudioSampleType::Compressed;
    // For these the bits are those of all channels together.
    switch (format.samples.bitsPerSample / CHAR_BIT / format.samples.channelCount * CHAR_BIT) {
    case 24: return AudioSampleType::Signed24;
    case 32: return AudioSampleType::Signed32;
    default: return AudioSampleType::Signed16;
    }
}

HostResult DemuxAudio::InitAudio(imFileInfoRec8& info)
{
    const AudioStreamFormat& format = mIndex.audio;
    const CodecSDK::AudioFormat& samples = format.samples;
    if (samples.channelCount == 0 || format.streamType == StreamType::AC3) return HostResult::CreationFailed;

    mAudioPacket.reset();
    mAudioDecoder = MainConceptAudioDecoder({format.streamType, samples.channelCount, samples.sampleRate,
                                             MapAACProfile(format.streamType, samples.profile)});
    // A decoder that fails to start is dropped, so that GetAudio answers CreationFailed.
    if (const auto error = mAudioDecoder->Init(); error != MainConceptAudioDecoder::Error::None) {
        mAudioDecoder.reset();
        return AsHostResult(error);
    }
    ConfigureHandler();

    info.hasAudio = true;
    info.channelCount = samples.channelCount.Get();
    info.sampleRate = static_cast<float>(samples.sampleRate);
    info.sampleType = SampleTypeOf(format);
    info.sampleFrames = format.length;
    info.audioIsSequentialOnly = false;
    return HostResult::Ok;
}

void DemuxAudio::ConfigureHandler()
{
    const CodecSDK::AudioFormat& samples = mIndex.audio.samples;
    const bool isFloat = samples.flags & CodecSDK::AudioFormat::kIsFloat;
    mAudioHandler.SetChannelMap(samples.channelCount, samples.channelCount);
    mAudioHandler.streamLength = mIndex.audio.length;
    mAudioHandler.bytesPerSample = samples.bitsPerSample / CHAR_BIT;
    mAudioHandler.SetRawBufferSize(size_t{samples.channelCount} * AudioHandler::kRawBytesPerChannel);
    mAudioHandler.readCallback = std::bind_front(&DemuxAudio::ReadAudioSamples, this);
    mAudioHandler.SetSampleFormat(isFloat ? AudioHandler::SampleKind::Float
                                          : AudioHandler::SampleKind::Integer);
    mAudioHandler.SetCacheSuites(Importer::GuidToText(zebcore::utility::Guid::CreateUnique()), 0);
}

HostResult DemuxAudio::GetAudio(const imImportAudioRec7& request)
{
    return mAudioDecoder ? mAudioHandler.Serve(request) : HostResult::CreationFailed;
}

size_t DemuxAudio::BytesPerFrame() const
{
    return size_t{mAudioHandler.GetSourceChannels()} * mAudioHandler.bytesPerSample;
}

// Where no packet is heard, and where one is damaged, there is silence.
HostResult DemuxAudio::ReadAudioSamples(int64_t start, uint32_t frames, std::span<uint8_t> raw,
                                        uint32_t& framesRead)
{
    const MainConceptVideoDemux& demux = *mIndex.demux;
    const int64_t end = start + mAudioHandler.ClampToStreamLength(frames, start);
    // Zeroed first, because the copies below may leave gaps, such as before the first packet.
    std::ranges::fill(raw, 0);
    // Starts at the last packet at or before start. With packets at 0, 1024 and 2048 and a start
    // of 1500, that is packet 1, and its first 476 frames are left out.
    for (int64_t packet = std::max<int64_t>(FirstPacketAfter(start) - 1, 0);
         packet < demux.GetAudioSampleCount(); ++packet) {
        const int64_t position = *demux.GetAudioSamplePosition(packet);
        if (position >= end) break;
        if (const HostResult result = DecodeThrough(packet); result != HostResult::Ok) return result;

        const bool isLast = packet + 1 == demux.GetAudioSampleCount();
        const int64_t from = std::max(position, start);
        // Stops at the next packet's position even if more was decoded, so packets never overlap
        // in the result. One that decoded to nothing is passed over.
        const int64_t to = std::min({end, position + static_cast<int64_t>(mDecoded.size() / BytesPerFrame()),
                                     isLast ? end : *demux.GetAudioSamplePosition(packet + 1)});
        if (from < to)
            std::copy_n(&mDecoded[(from - position) * BytesPerFrame()], (to - from) * BytesPerFrame(),
                        &raw[(from - start) * BytesPerFrame()]);
    }
    framesRead = static_cast<uint32_t>(end - start);
    return HostResult::Ok;
}

// Priming and edits shift the packets, so dividing by their length wouldn't do.
int64_t DemuxAudio::FirstPacketAfter(int64_t position) const
{
    // A binary search, which needs ascending positions. It gives 0 if even the first packet is
    // later, and the packet count if none is.
    int64_t first = 0;
    for (int64_t last = mIndex.demux->GetAudioSampleCount(); first < last;) {
        const int64_t middle = std::midpoint(first, last);
        if (*mIndex.demux->GetAudioSamplePosition(middle) <= position)
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

HostResult DemuxAudio::DecodeThrough(int64_t packet)
{
    const int64_t first = std::max<int64_t>(packet - kPreRollPackets, 0);
    // For packet 100, any stand from 68 to 101 will do; at 101 the packet is already in mDecoded.
    // From 60 or 102 it seeks to 68 and decodes 33 packets.
    if (!mAudioPacket || *mAudioPacket < first || *mAudioPacket > packet + 1) {
        // Cleared before the seek, so that after a failure here the next call seeks again.
        mAudioPacket.reset();
        if (!mIndex.demux->Seek(first)) return AsHostResult(VideoStatus::Failed);
        if (const auto error = mAudioDecoder->Init(); error != MainConceptAudioDecoder::Error::None)
            return AsHostResult(error);
        mAudioPacket = first;
    }
    HostResult result = HostResult::Ok;
    while (result == HostResult::Ok && *mAudioPacket <= packet)
        result = DecodeNextPacket();
    return result;
}

HostResult DemuxAudio::DecodeNextPacket()
{
    MainConceptVideoDemux& demux = *mIndex.demux;
    demux.audioSamples = CompressedEncodedSamplesRequest::Create(kPacketBufferBytes);
    if (!demux.audioSamples) return AsHostResult(VideoStatus::OutOfMemory);
    const int32_t progress = demux.DemuxStep(MainConceptVideoDemux::Stream::Audio);
    const SampleBufferPtr packet = std::move(demux.audioSamples);
    if (progress < 0) return AsHostResult(VideoStatus::Failed);
    // Counted before decoding, since the demultiplexer has passed the packet even if the decoder
    // rejects it.
    ++*mAudioPacket;

    mDecoded.resize(mIndex.audio.samplesPerPacket * BytesPerFrame());
    const auto [error, bytes] = mAudioDecoder->Decode(packet->Bytes(), mDecoded);
    mDecoded.resize(bytes);
    return AsHostResult(error);
}

} // namespace tovrin
