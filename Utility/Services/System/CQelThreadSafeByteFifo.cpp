#include "CQelThreadSafeByteFifo.h"

#include "QelRounding.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kFirstFifoCapacity = 4096;
constexpr uint32_t kFifoGrowthStep = 512;

template <class Value>
Value PeekValue(std::span<const uint8_t> bytes, uint32_t offset)
{
    Value value = 0;
    if (uint64_t{offset} + sizeof value <= bytes.size()) std::memcpy(&value, &bytes[offset], sizeof value);
    return value;
}

} // namespace

CQelThreadSafeByteFifo::CQelThreadSafeByteFifo()
{
    GrowTo(kFirstFifoCapacity);
}

bool CQelThreadSafeByteFifo::Append(const void* data, uint32_t count)
{
    const uint64_t needed = uint64_t{mUsed} + count;
    if (needed > mCapacity && !GrowTo(QelRoundUp(needed, kFifoGrowthStep))) return false;
    std::copy_n(static_cast<const uint8_t*>(data), count, mBuffer.get() + mUsed);
    mUsed += count;
    mDataArrived = true;
    return true;
}

bool CQelThreadSafeByteFifo::GrowTo(uint64_t capacity)
{
    if (capacity > UINT32_MAX) return false;
    uint8_t* const old = mBuffer.release();
    auto* const grown = static_cast<uint8_t*>(std::realloc(old, capacity));
    mBuffer.reset(grown ? grown : old);
    if (grown) mCapacity = static_cast<uint32_t>(capacity);
    return grown != nullptr;
}

void CQelThreadSafeByteFifo::Consume(uint32_t count)
{
    count = std::min(count, mUsed);
    std::shift_left(mBuffer.get(), mBuffer.get() + mUsed, count);
    mUsed -= count;
}

uint8_t CQelThreadSafeByteFifo::PeekU8(uint32_t offset) const
{
    return PeekValue<uint8_t>(GetBytes(), offset);
}

uint16_t CQelThreadSafeByteFifo::PeekU16(uint32_t offset) const
{
    return PeekValue<uint16_t>(GetBytes(), offset);
}

uint32_t CQelThreadSafeByteFifo::PeekU32(uint32_t offset) const
{
    return PeekValue<uint32_t>(GetBytes(), offset);
}

bool CQelThreadSafeByteFifo::TakeDataArrived()
{
    return std::exchange(mDataArrived, false);
}
