// One of libavformat's demultiplexers, reading through a function instead of from a file.
#pragma once

#include "LibavHandles.h"

#include <functional>
#include <span>

namespace Libav {

class Demuxer {
public:
    // Fills the buffer from that offset and answers how many bytes it got: 0 at the end, negative on failure.
    // It must not throw, and should keep a buffer, since headers are asked for in small pieces.
    using ReadFunction = std::function<int64_t(int64_t offset, std::span<uint8_t> buffer)>;

    // Reads the headers of `size` bytes in the named format, such as "mov". Null when they aren't sound.
    // The demultiplexer's options are written as "name=value:name=value".
    static std::unique_ptr<Demuxer> Open(const char* format, int64_t size, ReadFunction read,
                                         const char* options = "");

    AVFormatContext& Context() { return *mContext; }

private:
    static int Read(void* demuxer, uint8_t* buffer, int size);
    static int64_t Seek(void* demuxer, int64_t offset, int whence);
    bool ClaimsTooManyPackets(const AVFormatContext& context) const;

    ReadFunction mRead;
    int64_t mSize = 0;
    int64_t mPosition = 0;
    const AVFormatContext* mOpening = nullptr;
    Handle<AVIOContext> mInput;
    Handle<AVFormatContext> mContext;
};

} // namespace Libav
