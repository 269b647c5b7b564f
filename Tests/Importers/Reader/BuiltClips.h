// Small hand-built movies for the tests of the base reader.
#pragma once

#include "ImporterTest.h"
#include "MovieBuilder.h"

#include <gmock/gmock.h>
#include <zebmediatypes/PixelFormat.h>

namespace Testing {

// The bytes of a frame of the default VideoEntry.
inline constexpr size_t kSmallFrameBytes = 16 * 8 * 2;

// No two frames are alike, nor two nearby places within one.
inline std::vector<Bytes> DistinctFrames(size_t count, size_t size = kSmallFrameBytes)
{
    std::vector<Bytes> frames(count, Bytes(size));
    for (size_t index = 0; index < count; ++index) {
        for (size_t at = 0; at < size; ++at)
            frames[index][at] = static_cast<uint8_t>(index + at % 251);
    }
    return frames;
}

inline TrackSpec SmallVideo(const VideoEntry& entry = {}, size_t frameCount = 3)
{
    return MakeVideoTrack(entry, DistinctFrames(frameCount));
}

inline VideoEntry NTSCDV()
{
    return {.codec = "dvc "_fourcc, .width = 720, .height = 480};
}

class BuiltClipTest : public ImporterTest {
protected:
    std::filesystem::path Write(const MovieSpec& movie)
    {
        return WriteMovie(mScratch / ("clip " + std::to_string(++mMovieCount) + ".mov"), movie);
    }
    Client::Clip Import(const MovieSpec& movie) { return Open(Write(movie)); }
    Client::Clip Import(const TrackSpec& track) { return Import(MovieSpec{.tracks = {track}}); }

private:
    int mMovieCount = 0;
};

} // namespace Testing
