/*
 * Makes the bytes of test movies by writing them to a scratch folder and reading them back, along
 * with the plain tracks and tables that the bad movies are varied from.
 */
#include "BadMovies.h"

#include "Ffmpeg.h"

namespace Testing {

Bytes FileOf(const MovieSpec& movie)
{
    const ScratchFolder folder;
    return ReadBytes(WriteMovie(folder / "movie.mov", movie));
}

Bytes FileOfTrack(const TrackSpec& track)
{
    return FileOf({.tracks = {track}});
}

TrackSpec Replacing(TrackSpec track, FourCC type, const Bytes& box)
{
    track.replacedBoxes[type] = box;
    return track;
}

Bytes TableOf(FourCC type, const std::vector<std::vector<uint32_t>>& entries)
{
    // The count is of entries, not fields: two entries of three fields give a 2 and then six
    // numbers.
    std::vector<Bytes> parts{Be32(entries.size())};
    for (const auto& entry : entries)
        for (const uint32_t field : entry)
            parts.push_back(Be32(field));
    return MakeFullBox(type, 0, 0, parts);
}

TrackSpec PlainVideo(const VideoEntry& entry)
{
    // 256 bytes, whatever the entry says: one with a larger picture or another codec gets samples
    // that don't match it.
    constexpr size_t kBytesOfUsualFrame = 16 * 8 * 2;
    return MakeVideoTrack(entry, std::vector(3, Bytes(kBytesOfUsualFrame, 0x80)));
}

TrackSpec PlainSound(const SoundEntry& entry)
{
    return MakeSoundTrack(entry, Bytes(1200, 1), 100);
}

Bytes EncodedPicture(const std::string& encoder, int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return ReadBytes(GeneratedClip("picture", "-f lavfi -i color=s=" + size + ",format=rgb24,scale=" + size +
                                                  " -frames:v 1 -f rawvideo -c:v " + encoder));
}

} // namespace Testing
