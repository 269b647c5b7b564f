#include "SoundReader.h"

#include <algorithm>
#include <limits>

namespace CodecSDK {
namespace {

constexpr size_t kMaxPacketRunBytes = 64 << 10;

// How many packets before a wanted one must be decoded for it to come out as it does in a read from the
// beginning.
size_t PreRollOf(uint32_t codec)
{
    // Enough for overlapping transforms, MP3's bit reservoir and the repeated headers of HE-AAC.
    constexpr size_t kUsual = 32;

    if (IsPCM(codec) || codec == AV_CODEC_ID_ALAC || codec == AV_CODEC_ID_FLAC) return 0;
    // A packet restates only the high bits of the predictor; the low ones are handed down from the first.
    if (codec == AV_CODEC_ID_ADPCM_IMA_QT) return std::numeric_limits<size_t>::max();
    return kUsual;
}

int64_t TrimOf(const SoundTrack& track, size_t packet)
{
    const auto trim = std::ranges::lower_bound(track.trims, packet, {}, &PacketTrim::packet);
    return trim != track.trims.end() && trim->packet == packet ? trim->frames : 0;
}

} // namespace

bool SoundReader::Read(int64_t position, std::span<uint8_t> destination)
{
    const size_t frameBytes = mTrack.format.BytesPerFrame();
    position = std::clamp(position, -kMaxPosition, kMaxPosition);
    while (destination.size() >= frameBytes) {
        const std::optional<int64_t> frames = ReadFromOnePacket(position, destination);
        if (!frames) return false;
        position += *frames;
        destination = destination.subspan(*frames * frameBytes);
    }
    return true;
}

// Answers how many frames it wrote, which is at least one.
std::optional<int64_t> SoundReader::ReadFromOnePacket(int64_t position, std::span<uint8_t> destination)
{
    const size_t frameBytes = mTrack.format.BytesPerFrame();
    const auto& packets = mTrack.packets;
    const auto next = std::ranges::upper_bound(packets, position, {}, &IndexedPacket::position);
    const bool isHeard = next != packets.begin() && position >= mTrack.delay && position < mTrack.length;

    int64_t end = position + static_cast<int64_t>(destination.size() / frameBytes);
    if (next != packets.end()) end = std::min(end, next->position);
    for (const int64_t edge : {mTrack.delay, mTrack.length})
        if (position < edge) end = std::min(end, edge);
    destination = destination.first((end - position) * frameBytes);

    std::span<const uint8_t> samples;
    if (isHeard) {
        const size_t packet = next - packets.begin() - 1;
        if (!DecodeThrough(packet)) return std::nullopt;
        const size_t skipped = (position - packets[packet].position + TrimOf(mTrack, packet)) * frameBytes;
        samples = mSamples.subspan(std::min(skipped, mSamples.size()));
        samples = samples.first(std::min(samples.size(), destination.size()));
    }
    std::ranges::copy(samples, destination.begin());
    FillWithSilence(destination.subspan(samples.size()), mTrack.format);
    return end - position;
}

bool SoundReader::DecodeThrough(size_t packet)
{
    const size_t first = packet - std::min(packet, PreRollOf(mTrack.codec.id));
    if (!mDecoder || mNextPacket < first || mNextPacket > packet + 1) {
        // Not every decoder forgets everything when it is flushed.
        mSamples = {};
        mDecoder = SoundDecoder::Open(mTrack.codec, mTrack.codecData);
        mNextPacket = first;
        if (!mDecoder) return false;
    }
    for (; mNextPacket <= packet; ++mNextPacket) {
        const std::span<const uint8_t> bytes = LoadPacket(mNextPacket);
        if (bytes.size() != mTrack.packets[mNextPacket].size) return false;
        mSamples = mDecoder->Decode(bytes, mTrack.format);
    }
    return true;
}

// One read fetches the packets that follow side by side too, but none of the pictures between chunks.
std::span<const uint8_t> SoundReader::LoadPacket(size_t packet)
{
    const auto& packets = mTrack.packets;
    const auto [offset, size, position] = packets[packet];
    if (mFile.IsBuffered(offset, size)) return mFile.Read(offset, size, size);
    size_t run = size;
    for (const IndexedPacket& next : std::span(packets).subspan(packet + 1)) {
        if (next.offset != offset + run || run >= kMaxPacketRunBytes) break;
        run += next.size;
    }
    return mFile.Read(offset, size, run);
}

} // namespace CodecSDK
