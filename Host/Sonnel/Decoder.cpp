#include <Sonnel/Decoder.h>

#include "SoundReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Sonnel {
namespace {

using CodecSDK::SoundFormat;
using zebmediatypes::Speaker;

constexpr size_t kBlockFrames = 4096;

constinit std::atomic<int> initializations = 0;

// In the order of the bits of libavutil's channel masks.
constexpr Speaker kSpeakers[] = {
    Speaker::FrontLeft,  Speaker::FrontRight, Speaker::FrontCenter,       Speaker::LowFrequency,
    Speaker::BackLeft,   Speaker::BackRight,  Speaker::FrontLeftOfCenter, Speaker::FrontRightOfCenter,
    Speaker::BackCenter, Speaker::SideLeft,   Speaker::SideRight};

template <typename Float>
float LoadFloat(const uint8_t* bytes)
{
    Float value;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<float>(value);
}

float ToFloat(const uint8_t* sample, const SoundFormat& format)
{
    constexpr uint32_t kSignBit = 1u << 31;

    if (format.isFloat)
        return format.bytesPerSample == sizeof(float) ? LoadFloat<float>(sample) : LoadFloat<double>(sample);
    uint32_t bits = 0;
    std::memcpy(&bits, sample, format.bytesPerSample);
    bits <<= (sizeof bits - format.bytesPerSample) * CHAR_BIT;
    if (format.bytesPerSample == 1) bits ^= kSignBit;
    return static_cast<float>(static_cast<int32_t>(bits)) / static_cast<float>(kSignBit);
}

void Spread(std::span<const uint8_t> samples, const SoundFormat& format, float* const* channels,
            size_t offset)
{
    for (const uint8_t* sample = samples.data(); sample != samples.data() + samples.size(); ++offset)
        for (uint32_t channel = 0; channel < format.channelCount; ++channel, sample += format.bytesPerSample)
            channels[channel][offset] = ToFloat(sample, format);
}

void Describe(const CodecSDK::SoundTrack& track, imFileInfoRec8& info)
{
    info.hasAudio = true;
    info.channelCount = track.format.channelCount;
    info.sampleRate = static_cast<float>(track.format.sampleRate);
    info.sampleType = AudioSampleType::Compressed;
    info.sampleFrames = track.length;
    info.audioIsSequentialOnly = 0;
}

} // namespace

void Initialize()
{
    ++initializations;
}

void Terminate()
{
    int count = initializations;
    while (count > 0 && !initializations.compare_exchange_weak(count, count - 1)) {
    }
}

struct Decoder::Stream {
    explicit Stream(std::u16string_view path) : file(path) {}

    CodecSDK::DiskFile file;
    CodecSDK::SoundTrack track;
    CodecSDK::SoundReader reader{track, file};
};

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

void Decoder::EnableDolbyWarning(const ErrorSuite* errors, DolbyWarning warning)
{
    mErrors = errors;
    mWarning = warning;
}

HostResult Decoder::Open(std::u16string_view path, imFileInfoRec8& info)
{
    mStream.reset();
    auto stream = std::make_unique<Stream>(path);
    auto index = initializations > 0 ? CodecSDK::ScanMovie(stream->file) : std::nullopt;
    if (!index || index->sound.empty()) {
        Warn(path);
        return HostResult::OpenFailed;
    }
    if (info.clipID >= index->sound.size()) return HostResult::NoSuchStream;

    stream->track = std::move(index->sound[info.clipID]);
    mStream = std::move(stream);
    Describe(mStream->track, info);
    return info.clipID + 1 < index->sound.size() ? HostResult::MoreStreams : HostResult::Ok;
}

void Decoder::Warn(std::u16string_view path) const
{
    if (!mErrors) return;
    const bool isDolby = mWarning == DolbyWarning::Dolby || mWarning == DolbyWarning::DolbyWithVideo;
    std::u16string text = isDolby ? u"The Dolby audio of " : u"The audio of ";
    text.append(path).append(u" can't be decoded.");
    if (mWarning >= DolbyWarning::DolbyWithVideo) text += u" Its video is not affected.";
    mErrors->postMessage(MessageKind::kError, u"Audio decoder", text.c_str());
}

HostResult Decoder::ReadAudio(const imImportAudioRec7& request)
{
    if (!mStream) return HostResult::NoAudioReader;
    const SoundFormat& format = mStream->track.format;
    const int64_t start = std::min<int64_t>(request.position, CodecSDK::kMaxPosition);
    const size_t frameCount = request.frameCount;
    std::vector<uint8_t> block;
    for (size_t done = 0; done < frameCount; done += kBlockFrames) {
        block.resize(std::min(kBlockFrames, frameCount - done) * format.BytesPerFrame());
        if (!mStream->reader.Read(start + static_cast<int64_t>(done), block)) return HostResult::ReadFailed;
        Spread(block, format, request.buffers, done);
    }
    return HostResult::Ok;
}

void Decoder::Quiet()
{
    if (mStream) mStream->file.Release();
}

zebmediatypes::AudioFormat Decoder::GetAudioFormat() const
{
    if (!mStream) return {};
    const SoundFormat& format = mStream->track.format;
    zebmediatypes::AudioChannelLayout layout;
    for (size_t bit = 0; bit < std::size(kSpeakers); ++bit)
        if (format.speakers >> bit & 1) layout.push_back(kSpeakers[bit]);
    layout.resize(format.channelCount, Speaker::Discrete);
    return {format.sampleRate, std::move(layout)};
}

FourCC Decoder::GetCodecID() const
{
    return mStream ? mStream->track.codec.tag : FourCC::None;
}

} // namespace Sonnel
