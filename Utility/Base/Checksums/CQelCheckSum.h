// What the library's checksums and digests have in common.
#pragma once

#include <cstdint>

class CQelString;

class CQelCheckSum {
public:
    virtual void Reset() = 0;
    virtual void Update(const void* data, uint32_t count) = 0;
    virtual void Update(uint32_t value); // the low byte first
    virtual void Update(uint8_t value) { Update(&value, sizeof value); }

    // Reading the result doesn't end the computation.
    virtual uint32_t GetSize() const = 0;
    virtual const uint8_t* GetData() const = 0;
    // The result's bytes in upper-case hexadecimal.
    virtual CQelString GetString() const;

protected:
    ~CQelCheckSum() = default;
};
