// The bytes of a 25 Mbit/s DV frame with chosen packs and no picture.
#pragma once

#include "Files.h"

#include <algorithm>
#include <array>

namespace Testing {

class DVFrameBuilder {
public:
    using Pack = std::array<uint8_t, 5>;

    // Ten or twelve sequences, so 120000 or 144000 bytes, all zero until packs are put in.
    explicit DVFrameBuilder(bool is60Hz = true) : mBytes((is60Hz ? 10 : 12) * kSequenceSize)
    {
        // The two values differ only in the top bit, which tells the 50 Hz system from the 60 Hz
        // one.
        mBytes[3] = is60Hz ? 0x3f : 0xbf;
    }

    // Into the next free subcode places, of which a sequence has twelve.
    DVFrameBuilder& Subcode(const Pack& pack, int count)
    {
        for (; count > 0; --count, ++mSubcodeCount) {
            // Six places lie from 86 and six from 166, 8 bytes apart. The thirteenth pack has
            // place 0 again, in the next sequence.
            const size_t place = mSubcodeCount % 12;
            Put(pack, mSubcodeCount / 12, (place < 6 ? 86 : 166) + 8 * (place % 6));
        }
        return *this;
    }

    DVFrameBuilder& Auxiliary(const Pack& pack, size_t sequence, size_t place)
    {
        // Fifteen packs of 5 bytes fit in an 80-byte block after its 3-byte header: place 40 lies
        // at 243 + 160 + 50 = 453.
        Put(pack, sequence, 243 + 80 * (place / 15) + 5 * (place % 15));
        return *this;
    }

    DVFrameBuilder& SourceControl(uint8_t system, uint8_t display, size_t firstSequence, size_t count)
    {
        for (size_t sequence = firstSequence; sequence < firstSequence + count; ++sequence)
            Auxiliary({0x61, 0, display, system, 0}, sequence, sequence % 2 == 0 ? 40 : 1);
        return *this;
    }

    const Bytes& Get() const { return mBytes; }

private:
    static constexpr size_t kSequenceSize = 12000;

    void Put(const Pack& pack, size_t sequence, size_t offset)
    {
        std::ranges::copy(pack, mBytes.begin() + sequence * kSequenceSize + offset);
    }

    Bytes mBytes;
    size_t mSubcodeCount = 0;
};

} // namespace Testing
