// The CRC-32 of IEEE 802.3 without its final inversion. Stored looks and the order of stored settings
// depend on exactly this value.
#pragma once

#include "CQelCheckSum.h"

class CQelCRC32CheckSum final : public CQelCheckSum {
public:
    using CQelCheckSum::Update;

    void Reset() override { mRegister = kStartValue; }
    void Update(const void* data, uint32_t count) override;
    uint32_t GetSize() const override { return sizeof mRegister; }
    const uint8_t* GetData() const override { return reinterpret_cast<const uint8_t*>(&mRegister); }

    uint32_t GetRegister() const { return mRegister; }

private:
    static constexpr uint32_t kStartValue = 0xFFFFFFFF;

    uint32_t mRegister = kStartValue;
};
