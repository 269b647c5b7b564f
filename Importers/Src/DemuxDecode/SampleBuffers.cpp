/*
 * Gathers compressed bytes in two ways: as whole samples in a block that is swapped for a larger
 * one, and as a byte stream cut at start codes. Both make room before they add a byte. In the
 * stream buffer, consumed bytes stay in front of the read offset until Compact drops them.
 */
#include "SampleBuffers.h"

#include <algorithm>
#include <climits>

namespace tovrin {

SampleBufferPtr GrowableSampleBuffer::Create(size_t capacity)
{
    auto buffer = std::make_shared<GrowableSampleBuffer>();
    return buffer->MoveToBlock(capacity) ? buffer : nullptr;
}

Status GrowableSampleBuffer::Append(std::span<const uint8_t> bytes)
{
    if (!mMemory || !bytes.data()) return Status::MissingArgument;
    if (bytes.size() > Capacity() - mSize && !Reserve(bytes.size())) return Status::NoFrameBuffer;
    std::ranges::copy(bytes, mMemory->Data() + mSize);
    mSize += bytes.size();
    return Status::Ok;
}

bool GrowableSampleBuffer::Reserve(size_t count)
{
    // Keeps the total within SIZE_MAX / 2, so that the doubling below can't wrap. With 900 of 1000
    // bytes used and 1200 more wanted, the capacity goes to 2000 and then to 4000.
    if (count > SIZE_MAX / 2 - mSize) return false;
    size_t capacity = std::max<size_t>(Capacity(), 1);
    while (capacity < mSize + count)
        capacity *= 2;
    return MoveToBlock(capacity);
}

bool GrowableSampleBuffer::MoveToBlock(size_t capacity)
try {
    auto block = zebcore::allocator::RecycledMemory::Create(capacity);
    std::ranges::copy(Bytes(), block->Data());
    mMemory = std::move(block);
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

StartCodeBuffer::Scan StartCodeBuffer::FindAnnexBStartCode(std::span<const uint8_t> bytes)
{
    Scan scan{.state = mState};
    while (scan.consumed < bytes.size()) {
        scan.state = scan.state << CHAR_BIT | bytes[scan.consumed++];
        if (scan.EndsInStartCode()) break;
    }
    if (scan.consumed > FreeSpace()) {
        Compact();
        mBytes.reserve(mBytes.size() + scan.consumed);
    }
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.begin() + scan.consumed);
    // Carried into the next call: if one ends in 00 00 and the next begins with 01, that scan
    // stops after one byte. A throw above leaves the old state.
    mState = scan.state;
    return scan;
}

bool StartCodeBuffer::Reserve(size_t capacity)
try {
    // Without the cap, a huge request would throw length_error, which the handler below doesn't
    // catch.
    mBytes.reserve(std::min(capacity, mBytes.max_size()));
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

void StartCodeBuffer::Compact()
{
    mBytes.erase(mBytes.begin(), mBytes.begin() + mReadOffset);
    mReadOffset = 0;
}

void StartCodeBuffer::Consume(size_t count)
{
    mReadOffset += std::min(count, DataSize());
}

} // namespace tovrin
