/*
 * Feeds whole words to a checksum as their bytes in memory, and turns its result into text.
 */
#include "CQelCheckSum.h"

#include "CQelString.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "The checksums take words as they lie in memory");

void CQelCheckSum::Update(uint32_t value)
{
    Update(&value, sizeof value);
}

CQelString CQelCheckSum::GetString() const
{
    CQelString text;
    text.SetBinary({GetData(), GetSize()});
    return text;
}
