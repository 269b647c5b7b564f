/*
 * Joins two codec SDK streams to one ring, so that what is put into the writer comes out of the
 * reader. The SDK calls through function pointers in each stream, and these find the shared ring
 * through the stream's state pointer. Space is requested and then confirmed on the writing side,
 * and bytes likewise on the reading side.
 */
#include "BufstreamFifoAdapter.h"

#include <algorithm>

namespace tovrin {
namespace {

BufstreamFifoAdapter& AdapterOf(bufstream* side)
{
    // Both sides hold the adapter's own address, so the adapter must stay where it was made.
    return *static_cast<BufstreamFifoAdapter*>(side->state);
}

// A lambda without captures converts to a plain function pointer, so one template serves for each
// ring operation that needs no extra work.
template <auto kOperation>
constexpr auto kOnRing =
    [](bufstream* side, auto... arguments) { return (AdapterOf(side).ring.*kOperation)(arguments...); };

uint32_t CopyOut(bufstream* side, uint8_t* destination, uint32_t count)
{
    RingBuffer& ring = AdapterOf(side).ring;
    const uint8_t* bytes = ring.Peek(count);
    // Nothing is consumed in this case, so the reader can ask again.
    if (!bytes) return 0;
    std::copy_n(bytes, count, destination);
    // Skipping comes after the copy, because it gives the space back to the writing side.
    return ring.Skip(count);
}

int32_t TellReader(bufstream* side, uint32_t offset, CodecSDK::AuxiliaryID id, void* data, uint32_t size)
{
    bufstream& reader = AdapterOf(side).reader;
    // The reader is looked up at each call, so a handler that the owner has put there is the one
    // that gets the information.
    return reader.auxiliaryInfo(&reader, offset, id, data, size);
}

void FinishNothing(bufstream*, bool) {}

} // namespace

std::unique_ptr<BufstreamFifoAdapter> BufstreamFifoAdapter::Create(uint32_t capacity, uint32_t lookAhead,
                                                                   void* owner)
{
    std::optional<RingBuffer> bytes = RingBuffer::Create(capacity, lookAhead, 1);
    return bytes ? std::make_unique<BufstreamFifoAdapter>(std::move(*bytes), owner) : nullptr;
}

// Neither side sets free, so BufstreamClose finishes a side without freeing it; the memory belongs
// to the adapter.
BufstreamFifoAdapter::BufstreamFifoAdapter(RingBuffer bytes, void* owner)
    : writer{.usableBytes = kOnRing<&RingBuffer::FreeSpace>,
             .request = kOnRing<&RingBuffer::Reserve>,
             .confirm = kOnRing<&RingBuffer::Commit>,
             .copyBytes = kOnRing<&RingBuffer::Write>,
             .lookAhead = kOnRing<&RingBuffer::Lead>,
             .auxiliaryInfo = TellReader,
             .finish = FinishNothing,
             .state = this,
             .isWritingSide = 1,
             .owner = owner},
      reader{.usableBytes = kOnRing<&RingBuffer::Count>,
             .request = kOnRing<&RingBuffer::Peek>,
             .confirm = kOnRing<&RingBuffer::Skip>,
             .copyBytes = CopyOut,
             .lookAhead = kOnRing<&RingBuffer::Lead>,
             .auxiliaryInfo = [](auto...) { return 0; },
             .finish = FinishNothing,
             .state = this,
             .owner = owner},
      ring(std::move(bytes))
{}

void BufstreamClose(bufstream* stream, bool abort)
{
    // Finishing comes first, since the stream may be gone once it is freed.
    if (stream && stream->finish) stream->finish(stream, abort);
    if (stream && stream->free) stream->free(stream);
}

} // namespace tovrin
