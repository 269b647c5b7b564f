/*
 * Computes the CRC through a table of byte values, a word at a time and then the odd bytes. The
 * running value stays in mRegister between calls, so input may come in pieces.
 */
#include "CQelCRC32CheckSum.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;

constexpr auto kCRCTable = [] {
    std::array<uint32_t, UINT8_MAX + 1> table{};
    for (uint32_t byte = 0; byte < table.size(); ++byte) {
        uint32_t entry = byte;
        // Byte 128 reaches the lowest bit after seven shifts, and the eighth makes its entry the
        // polynomial itself.
        for (int bit = 0; bit < CHAR_BIT; ++bit)
            entry = (entry >> 1) ^ ((entry & 1) != 0 ? kReflectedPolynomial : 0);
        table[byte] = entry;
    }
    return table;
}();

constexpr uint32_t ShiftByteOut(uint32_t crc)
{
    return (crc >> CHAR_BIT) ^ kCRCTable[crc & UINT8_MAX];
}

} // namespace

void CQelCRC32CheckSum::Update(const void* data, uint32_t count)
{
    const auto* next = static_cast<const uint8_t*>(data);
    uint32_t crc = mRegister;
    for (uint32_t word = 0; count >= sizeof word; count -= sizeof word, next += sizeof word) {
        std::memcpy(&word, next, sizeof word);
        // The word's low byte came first in memory and is shifted out first, so this equals four
        // single steps.
        crc = ShiftByteOut(ShiftByteOut(ShiftByteOut(ShiftByteOut(crc ^ word))));
    }
    for (; count > 0; --count)
        crc = ShiftByteOut(crc ^ *next++);
    mRegister = crc;
}
