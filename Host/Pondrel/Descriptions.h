// Reads a track's sample descriptions.
#pragma once

#include "BoxReader.h"

namespace QT {

// From the payload of 'stsd'.
std::vector<SampleDescription> ParseDescriptions(ByteSpan payload, FourCC mediaType, uint32_t timescale);

// Counted from 1.
uint16_t DataReferenceNumber(const SampleDescription& description);

bool IsEncrypted(const SampleDescription& description);
bool DescribeSameCoding(const SampleDescription& a, const SampleDescription& b);

} // namespace QT
