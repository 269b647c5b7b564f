// The bit reader under the H.264 and HEVC parsers. It reads a NAL unit's payload in place and steps over
// emulation-prevention bytes as it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace BitstreamUtils {

using ByteSpan = std::span<const uint8_t>;

enum class ReadError : uint32_t { None = 0, PastEnd = 1, PrefixTooLong = 2, Unsupported = 3 };

struct BitPosition {
    int32_t byteOffset = -1; // -1 for nowhere
    uint32_t bitNumber = 0;  // 7 is the most significant

    bool operator==(const BitPosition&) const = default;
};

class BaseImpl {
public:
    static constexpr uint32_t kMaxBitCount = 32;

    virtual ~BaseImpl() = default;

    void Reset() { Attach({}); }
    void Attach(ByteSpan data);
    // Only bytes attached in this way have positions and can be patched.
    void AttachPatchable(std::span<uint8_t> data);

    // True when the whole structure was read without an error.
    bool Parse(ByteSpan data);
    bool ParsePatchable(std::span<uint8_t> data);

    // Past the end every bit is 1, which ends any Exp-Golomb prefix.
    bool ReadFlag();
    uint32_t ReadBits(uint32_t count);
    void SkipBits(uint32_t count);
    uint32_t ReadUE();
    int32_t ReadSE();

    // The first error since the bytes were attached.
    ReadError GetError() const { return mError; }
    bool IsGood() const { return mError == ReadError::None; }
    void Fail(ReadError error);

    // That of the next bit to be read.
    BitPosition GetPosition() const;
    bool SetBit(BitPosition position, bool value);

private:
    virtual bool ParseSPS() = 0;
    void MoveToNextByte();

    ByteSpan mData;
    std::span<uint8_t> mPatchable;
    size_t mByteIndex = 0;
    uint32_t mBitIndex = 0;
    bool mPreviousByteZero = false;
    ReadError mError = ReadError::None;
};

} // namespace BitstreamUtils
