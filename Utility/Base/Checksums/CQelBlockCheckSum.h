// Message digests over 64-byte blocks. They append no end marker and no length: a caller who wants the
// published digest of a message feeds its padding too.
#pragma once

#include "CQelCheckSum.h"

#include <array>

class CQelBlockCheckSum : public CQelCheckSum {
public:
    static constexpr uint32_t kBlockSize = 64;

    using CQelCheckSum::Update;

    void Reset() final;
    void Update(const void* data, uint32_t count) final;
    // Takes the pending bytes in, filled up to a block with zeros. The last block of the input stays
    // pending, even when it is full, until more input arrives or this is called.
    void Flush();
    uint32_t GetPendingCount() const { return mFill; }

    // The chaining words as they stand, so without the pending bytes.
    const uint8_t* GetData() const final { return reinterpret_cast<const uint8_t*>(mState.data()); }

protected:
    using State = std::array<uint32_t, 5>;

    ~CQelBlockCheckSum() = default;

    virtual void Transform(const uint8_t* block) = 0;

    static constexpr State kStartState{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

    State mState = kStartState;

private:
    std::array<uint8_t, kBlockSize> mBlock{};
    uint32_t mFill = 0;
};

class CQelMD5CheckSum final : public CQelBlockCheckSum {
public:
    uint32_t GetSize() const override { return sizeof(State) - sizeof(uint32_t); } // it has four words

private:
    void Transform(const uint8_t* block) override;
};

// Unlike the standard's, this SHA-1 takes the words of a block as little-endian.
class CQelSHA1CheckSum final : public CQelBlockCheckSum {
public:
    uint32_t GetSize() const override { return sizeof(State); }

private:
    void Transform(const uint8_t* block) override;
};

class CQelRIPEMD160CheckSum final : public CQelBlockCheckSum {
public:
    uint32_t GetSize() const override { return sizeof(State); }

private:
    void Transform(const uint8_t* block) override;
};
