// The bits of an H.264 unit's payload.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Brasque {

// Reads a unit's payload from after its header byte up to the next start code or `most` bytes, whichever
// comes first, without the bytes that keep start codes out of it. Reading past the end fails, and so does
// everything after it. The unit must not be empty.
class H264Bits {
public:
    H264Bits(std::span<const uint8_t> unit, size_t most) : mRest(unit.subspan(1)), mLeft(most) {}

    bool Failed() const { return mFailed; }

    uint32_t Bit()
    {
        if (mBit == CHAR_BIT && !NextByte()) {
            mFailed = true;
            return 0;
        }
        return mByte >> (CHAR_BIT - 1 - mBit++) & 1;
    }

    uint32_t Bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 1 | Bit();
        return value;
    }

    // An unsigned Exp-Golomb code of at most `longest` leading zeros; a longer one fails.
    uint32_t Unsigned(int longest = 31)
    {
        int zeros = 0;
        while (!Bit()) {
            if (mFailed || ++zeros > longest) {
                mFailed = true;
                return 0;
            }
        }
        return (uint32_t{1} << zeros) - 1 + Bits(zeros);
    }

    int32_t Signed()
    {
        const uint32_t code = Unsigned();
        const auto magnitude = static_cast<int32_t>((code + 1) / 2);
        return code % 2 ? magnitude : -magnitude;
    }

private:
    static constexpr uint8_t kEscape = 3;

    bool NextByte()
    {
        for (;;) {
            if (mRest.empty() || mLeft == 0) return false;
            const uint8_t byte = mRest.front();
            mRest = mRest.subspan(1);
            if (mZeros >= 2 && byte < kEscape) { // the next start code
                mRest = {};
                return false;
            }
            if (mZeros >= 2 && byte == kEscape) {
                mZeros = 0;
                continue;
            }
            mZeros = byte == 0 ? mZeros + 1 : 0;
            mByte = byte;
            mBit = 0;
            --mLeft;
            return true;
        }
    }

    std::span<const uint8_t> mRest;
    size_t mLeft;
    uint8_t mByte = 0;
    int mBit = CHAR_BIT; // of mByte, read so far
    int mZeros = 0;      // the zero bytes just before the next
    bool mFailed = false;
};

} // namespace Brasque
