// Reads any stretch of one sound track, exactly to the sample.
#pragma once

#include "MediaFile.h"
#include "SoundDecoder.h"

namespace CodecSDK {

class SoundReader {
public:
    // Both must outlive the reader.
    SoundReader(const SoundTrack& track, MediaFile& file) : mTrack(track), mFile(file) {}

    // Fills the destination with whole frames in the track's format. What lies outside the track, or can't be
    // decoded, is silence. False when the file can't be read; a later call may succeed.
    bool Read(int64_t position, std::span<uint8_t> destination);

private:
    std::optional<int64_t> ReadFromOnePacket(int64_t position, std::span<uint8_t> destination);
    bool DecodeThrough(size_t packet);
    std::span<const uint8_t> LoadPacket(size_t packet);

    const SoundTrack& mTrack;
    MediaFile& mFile;
    std::optional<SoundDecoder> mDecoder;
    size_t mNextPacket = 0;
    std::span<const uint8_t> mSamples; // of the packet before that one
};

} // namespace CodecSDK
