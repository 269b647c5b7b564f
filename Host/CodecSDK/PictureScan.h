// A movie's picture tracks in both of their orders.
#pragma once

#include <CodecSDK/MP4Demuxer.h>

namespace CodecSDK {

class MediaFile;

struct CodedPicture {
    uint64_t offset = 0;
    uint32_t size = 0;
    bool isKey = false;
    bool isShown = true;
    int64_t time = 0; // of display
};

struct OrderedPictures {
    // Makes `shown` from the coded pictures.
    void PutInDisplayOrder();

    StreamType type{};
    VideoFormat format;
    std::vector<uint8_t> codecData;
    std::vector<CodedPicture> coded;
    std::vector<SeekAnswer> shown;
};

// Nothing unless the file is a QuickTime or MP4 movie and every read of it succeeded.
std::optional<std::vector<OrderedPictures>> ScanPictures(MediaFile& file);

} // namespace CodecSDK
