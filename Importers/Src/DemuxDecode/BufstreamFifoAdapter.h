// Presents a ring of bytes to the codec SDK as a stream with a writing and a reading side.
#pragma once

#include "RingBuffer.h"

#include <CodecSDK/BufStream.h>

namespace tovrin {

struct BufstreamFifoAdapter {
    // Null when the ring can't be made. Operations that the owner replaces find it in either side.
    static std::unique_ptr<BufstreamFifoAdapter> Create(uint32_t capacity, uint32_t lookAhead, void* owner);

    BufstreamFifoAdapter(RingBuffer bytes, void* owner);
    BufstreamFifoAdapter(const BufstreamFifoAdapter&) = delete;
    BufstreamFifoAdapter& operator=(const BufstreamFifoAdapter&) = delete;

    bufstream writer;
    bufstream reader;
    RingBuffer ring;
};

// Finishes any stream, and frees one that can be freed. Null is ignored.
void BufstreamClose(bufstream* stream, bool abort = false);

} // namespace tovrin
