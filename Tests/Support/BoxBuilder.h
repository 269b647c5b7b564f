// The bytes of QuickTime boxes, put together from big-endian pieces:
//     MakeBox("pasp"_fourcc, {Be32(40), Be32(33)})
#pragma once

#include "Files.h"

#include <zebmediatypes/FourCC.h>

#include <cstddef>
#include <string_view>

namespace Testing {

// Negative values wrap to two's complement.
Bytes Be8(uint64_t value);
Bytes Be16(uint64_t value);
Bytes Be32(uint64_t value);
Bytes Be64(uint64_t value);
Bytes Be32(FourCC code);
// The big-endian word that Be32 would have written there.
uint32_t ReadBe32(const uint8_t* bytes);
Bytes Zeros(size_t count);
Bytes TextBytes(std::string_view text);

// A length byte and the text, padded with zeros to the field's size.
Bytes PascalString(std::string_view text, size_t fieldSize);

Bytes Concat(const std::vector<Bytes>& parts);

Bytes MakeBox(FourCC type, const std::vector<Bytes>& parts = {});
Bytes MakeFullBox(FourCC type, uint8_t version, uint32_t flags, const std::vector<Bytes>& parts = {});

// A full box of version 0 that holds the number of entries and then the entries.
Bytes MakeTableBox(FourCC type, const std::vector<Bytes>& entries);

// A movie's bytes, for changing its boxes' words in place.
struct MovieBytes {
    // Where the type of the first box of that type after the place lies; the size when there is none.
    ptrdiff_t Find(std::string_view type, ptrdiff_t after = 0) const;
    uint32_t Word(ptrdiff_t at) const { return ReadBe32(&bytes[at]); }
    void Put(ptrdiff_t at, uint32_t value);

    Bytes bytes;
};

} // namespace Testing
