/*
 * Reads bits, fixed-width numbers and Exp-Golomb codes from a byte span, most significant bit
 * first. ReadFlag is the one place that consumes data, and the other readers are built on it. The
 * first error sticks until the next attach while reads go on returning values, so callers check
 * IsGood before trusting them.
 */
#include "BitReader.h"

#include <utility>

namespace BitstreamUtils {

namespace {

constexpr uint32_t kTopBit = 7;
constexpr uint8_t kEmulationPreventionByte = 0x03;

} // namespace

void BaseImpl::Attach(ByteSpan data)
{
    mData = data;
    mPatchable = {};
    mByteIndex = 0;
    mBitIndex = 0;
    mPreviousByteZero = false;
    mError = ReadError::None;
}

void BaseImpl::AttachPatchable(std::span<uint8_t> data)
{
    // Attach clears mPatchable, so the assignment has to come after it.
    Attach(data);
    mPatchable = data;
}

bool BaseImpl::Parse(ByteSpan data)
{
    Attach(data);
    return ParseSPS();
}

bool BaseImpl::ParsePatchable(std::span<uint8_t> data)
{
    AttachPatchable(data);
    return ParseSPS();
}

bool BaseImpl::ReadFlag()
{
    if (mByteIndex >= mData.size()) {
        Fail(ReadError::PastEnd);
        return true;
    }
    const bool bit = (mData[mByteIndex] >> (kTopBit - mBitIndex)) & 1;
    if (++mBitIndex > kTopBit) MoveToNextByte();
    return bit;
}

void BaseImpl::MoveToNextByte()
{
    const size_t next = mByteIndex + 1;
    // In 00 00 03 01 the index moves onto the 03 once the second 00 is used up, and the line after
    // the test steps past it. The 03 also clears the zero flag, so a new run is counted from
    // there.
    if (mPreviousByteZero && mData[mByteIndex] == 0 && next < mData.size() &&
        mData[next] == kEmulationPreventionByte)
        mByteIndex = next;
    mPreviousByteZero = mData[mByteIndex++] == 0;
    mBitIndex = 0;
}

uint32_t BaseImpl::ReadBits(uint32_t count)
{
    if (count > kMaxBitCount) {
        Fail(ReadError::Unsupported);
        return 0;
    }
    uint32_t value = 0;
    while (count-- > 0)
        value = value << 1 | uint32_t{ReadFlag()};
    return value;
}

void BaseImpl::SkipBits(uint32_t count)
{
    // Stopping at the first error keeps a huge count from spinning past the end.
    while (count-- > 0 && IsGood())
        ReadFlag();
}

uint32_t BaseImpl::ReadUE()
{
    uint32_t zeros = 0;
    while (!ReadFlag()) {
        // At most 31 zeros get through, which keeps the shift below defined and the result within
        // 32 bits. For 00101, two zeros give 3 and the bits 01 add 1, so the value is 4.
        if (++zeros == kMaxBitCount) {
            Fail(ReadError::PrefixTooLong);
            return 0;
        }
    }
    return (uint32_t{1} << zeros) - 1 + ReadBits(zeros);
}

int32_t BaseImpl::ReadSE()
{
    const uint32_t code = ReadUE();
    // Codes 1, 2, 3, 4 become 1, -1, 2, -2. Halving before adding the remainder avoids overflow.
    const auto magnitude = static_cast<int32_t>(code / 2 + code % 2);
    return code % 2 ? magnitude : -magnitude;
}

void BaseImpl::Fail(ReadError error)
{
    if (IsGood()) mError = error;
}

BitPosition BaseImpl::GetPosition() const
{
    if (mByteIndex >= mPatchable.size()) return {};
    return {static_cast<int32_t>(mByteIndex), kTopBit - mBitIndex};
}

bool BaseImpl::SetBit(BitPosition position, bool value)
{
    // This also turns away the default position, whose offset is -1.
    if (position.byteOffset < 0 || std::cmp_greater_equal(position.byteOffset, mPatchable.size()) ||
        position.bitNumber > kTopBit)
        return false;
    uint8_t& byte = mPatchable[position.byteOffset];
    const auto mask = static_cast<uint8_t>(1U << position.bitNumber);
    byte = value ? byte | mask : byte & ~mask;
    return true;
}

} // namespace BitstreamUtils
