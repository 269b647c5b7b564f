// Writes NAL payloads by hand, for the syntax that no encoder at hand produces.
#pragma once

#include "Files.h"

#include <bit>

namespace Testing {

// Collects bits with the highest first. Calls return the writer, so they chain in the order of the
// syntax.
class BitWriter {
public:
    BitWriter& Bits(int count, uint64_t value)
    {
        while (count-- > 0)
            mBits.push_back((value >> count) & 1);
        return *this;
    }

    BitWriter& UE(std::initializer_list<uint32_t> values)
    {
        // Each value plus one is written after one zero fewer than it has bits: 4 becomes 00101.
        // In 64 bits, adding one to 0xffffffff does not wrap.
        for (const uint64_t value : values) {
            const int width = static_cast<int>(std::bit_width(value + 1));
            Bits(width - 1, 0).Bits(width, value + 1);
        }
        return *this;
    }

    BitWriter& SE(int32_t value)
    {
        return UE({static_cast<uint32_t>(value > 0 ? 2 * value - 1 : -2 * value)});
    }

    // With the stop bit and emulation prevention.
    Bytes Payload() const
    {
        // Padding a copy lets writing go on afterwards. Ten bits get the stop bit and 5 zeros;
        // eight get a whole further byte, 0x80.
        BitWriter ended = *this;
        ended.Bits(1, 1).Bits(static_cast<int>(7 - mBits.size() % 8), 0);
        Bytes bytes;
        for (size_t start = 0; start < ended.mBits.size(); start += 8) {
            uint8_t byte = 0;
            for (size_t i = 0; i < 8; ++i)
                byte = byte << 1 | uint8_t{ended.mBits[start + i]};
            if (byte <= 3 && bytes.size() >= 2 && bytes.end()[-1] == 0 && bytes.end()[-2] == 0)
                bytes.push_back(3);
            bytes.push_back(byte);
        }
        return bytes;
    }

private:
    std::vector<bool> mBits;
};

} // namespace Testing
