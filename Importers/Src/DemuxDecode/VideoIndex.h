// A file's demultiplexer, what it found, and how far decoding has got in it.
#pragma once

#include "MainConceptVideoDemux.h"

namespace tovrin {

struct DecodePosition {
    CodingIndex lastDecoded;   // the last frame handed to the decompressor since the seek
    CodingIndex demuxPosition; // the key frame that the seek reached

    CodingIndex Next() const { return lastDecoded.IsValid() ? lastDecoded.Next() : demuxPosition; }
};

struct VideoIndex {
    // Opens `demux` and fills in the rest.
    VideoStatus Open(const MPEGDecodeOptions& preferences, const std::u16string& mediaPath,
                     const CodecSDK::FileAccess* access);

    uint32_t FrameCount() const { return demux ? demux->GetFrameCount() : 0; }
    int32_t DisplayWidth() const;
    int32_t DisplayHeight() const;
    // The host's format that is nearest to the coded pictures.
    HostPixelFormat NativePixelFormat() const;
    // Traces a frame that isn't there.
    std::optional<SampleLocation> Locate(DisplayIndex frame) const;

    std::shared_ptr<MainConceptVideoDemux> demux;
    const MPEGDecodeOptions* options = nullptr; // the owner's
    std::u16string path;
    VideoStreamInfo video;
    AudioStreamFormat audio;
    DecodePosition position;
};

} // namespace tovrin
