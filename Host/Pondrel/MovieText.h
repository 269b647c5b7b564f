// The texts in a movie. None need be terminated, and each ends at a terminator where it has one.
#pragma once

#include <Pondrel/SampleDescription.h>

namespace QT {

ByteSpan UpToTerminator(ByteSpan text);

// A name, which today's writers store as UTF-8 and older ones as Mac OS Roman.
std::u16string DecodeName(ByteSpan text);

std::u16string DecodeBigEndianUTF16(ByteSpan text);

// The text that follows a 16-bit length and a language code.
ByteSpan InternationalText(ByteSpan payload);

} // namespace QT
