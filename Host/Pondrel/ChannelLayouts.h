// Which speaker each channel of a sound track feeds.
#pragma once

#include <Pondrel/SampleDescription.h>

namespace QT {

// From the payload of 'chan'. A layout that is malformed or has another number of channels gives no map.
std::optional<ChannelMap> ParseChannelMap(ByteSpan payload, uint32_t channelCount);

} // namespace QT
