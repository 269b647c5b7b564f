// A media file as libavformat reads it.
#pragma once

#include "LibavDemuxer.h"
#include "MediaFile.h"

namespace CodecSDK {

class MovieInput {
public:
    explicit MovieInput(MediaFile& file) : mFile(file) {}

    // Null unless it is a QuickTime or MP4 movie. The input must outlive the demultiplexer.
    std::unique_ptr<Libav::Demuxer> OpenDemuxer(const char* options);
    uint64_t Size() const { return mFile.Size(); }
    // As MediaFile's, but never throw.
    std::span<const uint8_t> Read(uint64_t offset, size_t size, size_t bufferSize);
    bool ReadInto(uint64_t offset, std::span<uint8_t> destination);
    // libavformat makes do with half a table, which must never pass for the movie's index.
    bool HasFailed() const { return mReadFailed; }

    // Names bytes that nobody will look at. A demultiplexer's read of them succeeds and fills in nothing.
    std::function<bool(int64_t offset, size_t size)> isUnwanted;

private:
    MediaFile& mFile;
    bool mReadFailed = false;
};

inline std::span<AVStream*> StreamsOf(AVFormatContext& movie)
{
    return {movie.streams, movie.nb_streams};
}

inline bool IsPicture(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

} // namespace CodecSDK
