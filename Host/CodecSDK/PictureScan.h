// A movie's picture tracks in both of their orders.
#pragma once

#include <CodecSDK/MP4Demuxer.h>

#include <optional>
#include <vector>

namespace CodecSDK {

class MediaFile;

// Where a frame is in both orders, and the key frame that it is decoded from. A search answers only keyFrame.
struct SeekAnswer {
    uint32_t keyFrame = 0;
    uint32_t keyCodingIndex = 0;
    uint32_t frame = 0;
    uint32_t codingIndex = 0;
    uint64_t fileOffset = 0;
};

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
