// Writes a movie into a scratch folder and opens it with the parser.
#pragma once

#include "MovieBuilder.h"

#include <Pondrel/IPondrel.h>
#include <zebcore/Strings.h>

#include <gmock/gmock.h>

namespace Testing {

class ParserFixture : public testing::Test {
protected:
    static std::u16string HostPathOf(const std::filesystem::path& path)
    {
        return zebcore::string::UTF8to16(path.string());
    }
    static QT::Result<QT::MovieRef> TryOpen(const std::filesystem::path& path)
    {
        return QT::MakeParser()->OpenMovie(HostPathOf(path));
    }

    static QT::MovieRef Open(const std::filesystem::path& path)
    {
        const auto movie = TryOpen(path);
        if (!movie) throw std::runtime_error("the parser refused " + path.string());
        return movie.value;
    }

    QT::MovieRef Open(const MovieSpec& movie) const { return Open(WriteMovie(mPath, movie)); }
    QT::TrackRef OpenTrack(const TrackSpec& track) const
    {
        return Open(MovieSpec{.tracks = {track}})->GetTracks()[0];
    }

    // At 25 frames a second, so a frame lasts 24 units of the movie. Frame n is n + 1 bytes of the value n.
    static TrackSpec NumberedVideo(size_t count, uint32_t frameDuration = 1)
    {
        std::vector<Bytes> frames;
        for (size_t n = 0; n < count; ++n)
            frames.emplace_back(n + 1, n);
        return MakeVideoTrack({}, frames, 25 * frameDuration, frameDuration);
    }

    Bytes BytesAt(uint64_t offset, size_t size) const
    {
        const Bytes file = ReadBytes(mPath);
        return Copy(QT::ByteSpan(file).subspan(offset, size));
    }

    static Bytes Copy(QT::ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

    ScratchFolder mFolder;
    std::filesystem::path mPath = mFolder / "clip été.mov";
};

} // namespace Testing
