/*
 * Decodes AAC and MPEG audio, one frame per call, into 16-bit samples behind a stream of plain
 * function pointers. Answer takes the set-up and the record that names the output, and Copy then
 * finds the size of the frame at the front of its bytes, has SoundDecoder turn it into floats and
 * writes them out as integers. The two kinds differ in how they open: AAC from its set-up block,
 * MPEG audio from a frame header that has to be read before Configure. Reset or finish drops the
 * decoder, and frames are refused until it is opened again.
 */
#include <CodecSDK/AudioDecoders.h>

#include "HostConfiguration.h"

#include "SoundDecoder.h"
#include "StreamFraming.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace CodecSDK {
namespace {

constexpr int32_t kAccepted = 0;
constexpr int32_t kRefused = 1;
constexpr int32_t kTookDefaults = -1; // accepted, with some settings of the decoder's own choice

// The destination's size sets the number of samples, so the floats must hold at least as many;
// Decode sees to that.
void WriteSixteenBits(std::span<const uint8_t> floats, std::span<uint8_t> destination)
{
    constexpr float kFullScale = 32768;
    for (size_t i = 0; i < destination.size() / sizeof(int16_t); ++i) {
        float value = 0;
        // Copied as bytes, because a byte span promises no alignment for a float.
        std::memcpy(&value, &floats[i * sizeof value], sizeof value);
        // The range isn't symmetric: -1.0 gives -32768 exactly, while 1.0 would give 32768, which
        // doesn't fit, and is held to 32767.
        const auto sample =
            static_cast<int16_t>(std::lrint(std::clamp(value * kFullScale, -kFullScale, kFullScale - 1)));
        std::memcpy(&destination[i * sizeof sample], &sample, sizeof sample);
    }
}

class ElementaryDecoder {
public:
    template <class Decoder>
    static bufstream* New(const Callbacks& callbacks)
    {
        // The caller gets only the address of the stream inside the object, and its free function
        // deletes the whole.
        ElementaryDecoder* decoder = new (std::nothrow) Decoder(callbacks);
        return decoder ? &decoder->mStream : nullptr;
    }

    explicit ElementaryDecoder(const Callbacks& callbacks) : mCallbacks(callbacks) {}
    virtual ~ElementaryDecoder() = default;

protected:
    virtual bool Configure(std::span<const uint8_t> setup) = 0;
    // 0 unless the bytes begin with a frame's header.
    virtual size_t FrameSize(std::span<const uint8_t> bytes) const = 0;
    virtual bool ReadHeader(std::span<const uint8_t> /*bytes*/) { return false; }

    bool Open(AVCodecID codec, uint32_t channelCount);
    bool IsOpen() const { return mDecoder.has_value(); }

private:
    // The state pointer is stored as an ElementaryDecoder*, so the cast back from void* must name
    // that type and not a derived one.
    static ElementaryDecoder& Of(bufstream* stream)
    {
        return *static_cast<ElementaryDecoder*>(stream->state);
    }
    uint32_t Copy(std::span<const uint8_t> bytes);
    int32_t Answer(AuxiliaryID id, void* data, uint32_t size);
    void Decode(std::span<const uint8_t> frame);

    bufstream mStream{.copyBytes = [](bufstream* self, uint8_t* bytes,
                                      uint32_t count) { return Of(self).Copy({bytes, count}); },
                      .auxiliaryInfo = [](bufstream* self, uint32_t, AuxiliaryID id, void* data,
                                          uint32_t size) { return Of(self).Answer(id, data, size); },
                      .finish = [](bufstream* self, bool) { Of(self).mDecoder.reset(); },
                      .free = [](bufstream* self) { delete &Of(self); },
                      .state = this,
                      .isWritingSide = 1};
    Callbacks mCallbacks;
    std::optional<SoundDecoder> mDecoder;
    AudioOutputFormat mFormat{.bitsPerSample = sizeof(int16_t) * CHAR_BIT};
    // The caller's record, not owned, so it must outlive the decoding. Its byteCount is the room
    // before a frame and the bytes written after it.
    OutputRegistration* mOutput = nullptr;
    // Holds for one call: the next Copy takes its bytes as a header and clears it.
    bool mExpectsHeader = false;
    bool mHasDecoded = false;
};

bool ElementaryDecoder::Open(AVCodecID codec, uint32_t channelCount)
{
    if (channelCount == 0 || channelCount > kMaxSoundChannels) return false;
    mFormat.channelCount = channelCount;
    mDecoder = SoundDecoder::Open({.id = codec}, {});
    return IsOpen();
}

uint32_t ElementaryDecoder::Copy(std::span<const uint8_t> bytes)
{
    mHasDecoded = false;
    // A header is only read here. Its frame isn't decoded, so it has to be given again to be
    // heard.
    if (std::exchange(mExpectsHeader, false)) return ReadHeader(bytes) ? bytes.size() : 0;
    const size_t size = FrameSize(bytes);
    // Only a whole frame is taken, and one at a time: if 1000 bytes begin with a frame of 417, the
    // answer is 417 and the rest is for the next call.
    if (!mDecoder || !mOutput || size == 0 || size > bytes.size()) return 0;
    Decode(bytes.first(size));
    mHasDecoded = true;
    return size;
}

void ElementaryDecoder::Decode(std::span<const uint8_t> frame)
{
    const std::span<const uint8_t> floats = mDecoder->Decode(
        frame, {.channelCount = mFormat.channelCount, .bytesPerSample = sizeof(float), .isFloat = 1});
    if (floats.empty() && mCallbacks.reportProblem) mCallbacks.reportProblem("A frame of sound is damaged");
    // The smaller side decides: 2304 floats with room for 4096 bytes give 2048 samples. A damaged
    // frame gives none, so byteCount becomes 0.
    const size_t samples = std::min(floats.size() / sizeof(float), mOutput->byteCount / sizeof(int16_t));
    mOutput->byteCount = samples * sizeof(int16_t);
    WriteSixteenBits(floats, {mOutput->destination.Get(), mOutput->byteCount.Get()});
}

int32_t ElementaryDecoder::Answer(AuxiliaryID id, void* data, uint32_t size)
{
    switch (id) {
    case AuxiliaryID::Reset: mDecoder.reset(); return kAccepted;
    case AuxiliaryID::ReadHeader: mExpectsHeader = true; return kAccepted;
    case AuxiliaryID::State: return mHasDecoded ? static_cast<int32_t>(kFrameDecoded) : 0;
    case AuxiliaryID::Configure:
        if (!Configure({static_cast<const uint8_t*>(data), size})) return kRefused;
        // Strict: every set-up block that is taken gets a status below 0, as a decoder may answer when it
        // keeps settings of its own.
        return Host::GetConfiguration().Strict() && data ? kTookDefaults : kAccepted;
    case AuxiliaryID::Output:
        // A record of the wrong size is refused and also takes the place of the last one, so no
        // output is left registered.
        mOutput = size == sizeof *mOutput ? static_cast<OutputRegistration*>(data) : nullptr;
        return mOutput ? kAccepted : kRefused;
    case AuxiliaryID::OutputFormat:
        // The caller receives a pointer to this object's own format, valid until the stream is
        // freed, or null while no decoder is open.
        if (!data || size != sizeof(void*)) return kRefused;
        *static_cast<const AudioOutputFormat**>(data) = mDecoder ? &mFormat : nullptr;
        return kAccepted;
    default: return kRefused;
    }
}

// Each frame's header says all else that the set-up does.
class AACDecoder final : public ElementaryDecoder {
public:
    using ElementaryDecoder::ElementaryDecoder;

private:
    bool Configure(std::span<const uint8_t> bytes) override
    {
        AACSetup setup;
        if (bytes.size() != sizeof setup) return false;
        std::memcpy(&setup, bytes.data(), sizeof setup);
        return setup.framing == AACSetup::kFramesWithHeaders &&
               setup.bytesPerSample == AACSetup::kSixteenBits && Open(AV_CODEC_ID_AAC, setup.channelCount);
    }
    size_t FrameSize(std::span<const uint8_t> bytes) const override { return ADTSFrameSize(bytes); }
};

class MPEGAudioDecoder final : public ElementaryDecoder {
public:
    using ElementaryDecoder::ElementaryDecoder;

private:
    // The block itself is ignored. This succeeds only if ReadHeader has already opened the
    // decoder, so a header must go through Copy first.
    bool Configure(std::span<const uint8_t>) override { return IsOpen(); }
    size_t FrameSize(std::span<const uint8_t> bytes) const override
    {
        return MPEGAudioHeader::Read(bytes).value_or(MPEGAudioHeader{}).frameSize;
    }
    // The decoder of the third layer takes all three, and unlike the others it delivers floats.
    bool ReadHeader(std::span<const uint8_t> bytes) override
    {
        const auto header = MPEGAudioHeader::Read(bytes);
        return header && Open(AV_CODEC_ID_MP3, header->channelCount);
    }
};

} // namespace

bufstream* NewAACDecoder(const Callbacks& callbacks)
{
    return ElementaryDecoder::New<AACDecoder>(callbacks);
}

bufstream* NewMPEGAudioDecoder(const Callbacks& callbacks)
{
    return ElementaryDecoder::New<MPEGAudioDecoder>(callbacks);
}

} // namespace CodecSDK
