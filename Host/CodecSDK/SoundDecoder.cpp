/*
 * Opens an audio decoder from a track's settings, finds out what a packet really yields, and
 * rewrites decoded blocks as interleaved samples of a requested format. Discover reports a format
 * that can then be passed to Decode. Both send their packet to the same decoder, so both advance
 * the state that it keeps between packets. Decode collects the blocks of a packet in one buffer,
 * with Interleave placing them and silence standing in for what can't be converted.
 */
#include "SoundDecoder.h"

#include <algorithm>
#include <cstring>

namespace CodecSDK {
namespace {

constexpr uint32_t kPackedSampleBytes = 3;
// Unsigned 8-bit samples have their midpoint here; 0 would be the lowest value, not silence.
constexpr uint8_t kUnsignedSilence = 0x80;
// Limits both a single block, through max_samples, and the sum of a packet's blocks in Decode.
constexpr size_t kMaxDecodedPacketBytes = 64 << 20;

struct SampleLayout {
    uint32_t bytes = 0; // 0 for a format that we don't deliver
    bool isFloat = false;
    bool isPlanar = false;
};

// Planar formats keep a plane per channel, the others mix the channels in one. An unknown format
// gives 0 bytes, which Interleave turns into silence and SoundFormat::IsSupported rejects.
SampleLayout LayoutOf(const AVFrame& frame)
{
    switch (frame.format) {
    case AV_SAMPLE_FMT_U8: return {sizeof(uint8_t), false, false};
    case AV_SAMPLE_FMT_U8P: return {sizeof(uint8_t), false, true};
    case AV_SAMPLE_FMT_S16: return {sizeof(int16_t), false, false};
    case AV_SAMPLE_FMT_S16P: return {sizeof(int16_t), false, true};
    case AV_SAMPLE_FMT_S32: return {sizeof(int32_t), false, false};
    case AV_SAMPLE_FMT_S32P: return {sizeof(int32_t), false, true};
    case AV_SAMPLE_FMT_FLT: return {sizeof(float), true, false};
    case AV_SAMPLE_FMT_FLTP: return {sizeof(float), true, true};
    case AV_SAMPLE_FMT_DBL: return {sizeof(double), true, false};
    case AV_SAMPLE_FMT_DBLP: return {sizeof(double), true, true};
    default: return {};
    }
}

// The size is a template parameter so that memcpy gets a constant length; it also allows samples
// at unaligned addresses, as packed 3-byte ones are.
template <size_t Bytes>
void CopyStrided(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        std::memcpy(to + i * toStride, from + i * fromStride, Bytes);
}

auto* StridedCopier(uint32_t bytes)
{
    switch (bytes) {
    case sizeof(uint8_t): return CopyStrided<sizeof(uint8_t)>;
    case sizeof(int16_t): return CopyStrided<sizeof(int16_t)>;
    case kPackedSampleBytes: return CopyStrided<kPackedSampleBytes>;
    case sizeof(float): return CopyStrided<sizeof(float)>;
    default: return CopyStrided<sizeof(double)>;
    }
}

// The usual case, in a form that the compiler vectorises.
void InterleaveStereoFloats(const uint8_t* __restrict left, const uint8_t* __restrict right,
                            uint8_t* __restrict to, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(to + 2 * i * sizeof(float), left + i * sizeof(float), sizeof(float));
        std::memcpy(to + (2 * i + 1) * sizeof(float), right + i * sizeof(float), sizeof(float));
    }
}

// A stream may change its channels on the way; those that a frame lacks are silence.
void Interleave(const AVFrame& frame, const SoundFormat& format, std::span<uint8_t> to)
{
    const SampleLayout layout = LayoutOf(frame);
    const auto channels = static_cast<uint32_t>(frame.ch_layout.nb_channels);
    const bool isUsable = layout.bytes >= format.bytesPerSample && layout.isFloat == (format.isFloat != 0);
    // Silence goes in first and the channels that exist are written over it. Surplus channels are
    // dropped by the loop's limit.
    if (!isUsable || channels < format.channelCount) FillWithSilence(to, format);
    if (!isUsable) return;
    if (frame.format == AV_SAMPLE_FMT_FLTP && channels == 2 && format.channelCount == 2)
        return InterleaveStereoFloats(frame.data[0], frame.data[1], to.data(), frame.nb_samples);

    // In packed 16-bit stereo, channel 1 starts at byte 2 and advances by 4; in planar form it
    // starts its own plane and advances by 2.
    const size_t stride = layout.isPlanar ? layout.bytes : layout.bytes * channels;
    // Little-endian integers store their low bytes first. For 24 bits held in 32, this is 1:
    // 0x12345600 lies in memory as 00 56 34 12, and 56 34 12 is copied.
    const size_t lowBytes = layout.bytes - format.bytesPerSample;
    for (uint32_t channel = 0; channel < std::min(channels, format.channelCount); ++channel) {
        // frame.data has room for eight planes, whereas extended_data reaches those of further
        // channels too.
        const uint8_t* from =
            layout.isPlanar ? frame.extended_data[channel] : frame.data[0] + channel * layout.bytes;
        StridedCopier(format.bytesPerSample)(from + lowBytes, stride, &to[channel * format.bytesPerSample],
                                             format.BytesPerFrame(), frame.nb_samples);
    }
}

void Configure(AVCodecContext& context, const SoundCodec& codec)
{
    // libavcodec expects a tag's first character in the lowest byte, so 0x61626364 becomes
    // 0x64636261.
    context.codec_tag = __builtin_bswap32(static_cast<uint32_t>(codec.tag));
    context.sample_rate = codec.sampleRate;
    context.block_align = codec.blockAlign;
    context.bits_per_coded_sample = codec.bitsPerCodedSample;
    context.bit_rate = codec.bitRate;
    // A mask of 0 means that the speakers are unknown and just the count is given. In native order
    // the mask must have one bit per channel, such as 0x3 for two.
    context.ch_layout.order = codec.speakers ? AV_CHANNEL_ORDER_NATIVE : AV_CHANNEL_ORDER_UNSPEC;
    context.ch_layout.nb_channels = codec.channelCount;
    context.ch_layout.u.mask = codec.speakers;
    // Comes to 8,388,608 samples, which fill 64 MiB at 8 bytes, the widest sample in LayoutOf.
    context.max_samples = kMaxDecodedPacketBytes / sizeof(double);
    // The packets' positions already account for priming.
    context.flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
    // Makes the dither depend on the packet alone, and not on where decoding began.
    if (codec.id == AV_CODEC_ID_AC3 || codec.id == AV_CODEC_ID_EAC3)
        Libav::av_opt_set_int(context.priv_data, "cons_noisegen", 1, 0);
}

} // namespace

bool SoundFormat::IsSupported() const
{
    const bool hasKnownSamples = isFloat ? bytesPerSample == sizeof(float) || bytesPerSample == sizeof(double)
                                         : bytesPerSample > 0 && bytesPerSample <= sizeof(int32_t);
    return hasKnownSamples && channelCount > 0 && channelCount <= kMaxSoundChannels && sampleRate > 0 &&
           sampleRate <= kMaxSampleRate;
}

// One byte value serves for a whole buffer, since zero is all zero bits in signed integers and in
// floats. An empty span may have a null pointer, which memset must not be given.
void FillWithSilence(std::span<uint8_t> samples, const SoundFormat& format)
{
    if (samples.empty()) return;
    std::memset(samples.data(), format.bytesPerSample == 1 ? kUnsignedSilence : 0, samples.size());
}

std::optional<SoundDecoder> SoundDecoder::Open(const SoundCodec& codec, std::span<const uint8_t> codecData)
{
    const auto configure = [&](AVCodecContext& context) { Configure(context, codec); };
    auto decoder = Libav::Decoder::Open(static_cast<AVCodecID>(codec.id), configure, codecData);
    // The id arrives as a plain number and could name a codec of another kind, which would open
    // just as well.
    if (!decoder || decoder->Context().codec_type != AVMEDIA_TYPE_AUDIO) return std::nullopt;
    return SoundDecoder(std::move(*decoder));
}

std::optional<SoundDecoder::Discovery> SoundDecoder::Discover(std::span<const uint8_t> packet)
{
    const AVFrame* frame = mDecoder.Send(packet) ? mDecoder.Receive() : nullptr;
    if (!frame) return std::nullopt;

    const SampleLayout layout = LayoutOf(*frame);
    // 24-bit sound is decoded into 32-bit integers, with the true depth in bits_per_raw_sample. At
    // 24 the format becomes 3 bytes per sample; at other depths it stays at 4. The depth is read
    // after decoding, as a decoder may set it only then.
    const bool packs = !layout.isFloat && layout.bytes == sizeof(int32_t) &&
                       mDecoder.Context().bits_per_raw_sample == kPackedSampleBytes * CHAR_BIT;
    // The mask is read in native order only, because other orders give that union another meaning
    // or none.
    const SoundFormat format{
        .sampleRate = static_cast<uint32_t>(frame->sample_rate),
        .channelCount = static_cast<uint32_t>(frame->ch_layout.nb_channels),
        .bytesPerSample = packs ? kPackedSampleBytes : layout.bytes,
        .isFloat = layout.isFloat,
        .speakers = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0};
    return Discovery{format, frame->nb_samples};
}

std::span<const uint8_t> SoundDecoder::Decode(std::span<const uint8_t> packet, const SoundFormat& format)
{
    if (!mDecoder.Send(packet)) return {};
    size_t size = 0;
    while (const AVFrame* frame = mDecoder.Receive()) {
        const size_t bytes = frame->nb_samples * format.BytesPerFrame();
        // A block that would pass the limit is left out, but the loop goes on to take the
        // remaining blocks from the decoder, and a smaller one may still fit.
        if (bytes == 0 || size + bytes > kMaxDecodedPacketBytes) continue;
        // The buffer grows but doesn't shrink, so it may hold old samples past the end; the
        // returned span therefore stops at size. Growing may move it, which is why its address is
        // taken afresh for each block.
        if (mSamples.size() < size + bytes) mSamples.resize(size + bytes);
        Interleave(*frame, format, {&mSamples[size], bytes});
        size += bytes;
    }
    return {mSamples.data(), size};
}

} // namespace CodecSDK
