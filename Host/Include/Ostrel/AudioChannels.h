// From a channel layout to the labels of the host's records.
#pragma once

#include <HostSDK/Records.h>
#include <zebmediatypes/AudioFormat.h>

#include <algorithm>

namespace Ost {

// The label 0 is left for the entries after the last channel.
constexpr uint32_t ChannelLabelOf(zebmediatypes::Speaker speaker)
{
    return static_cast<uint32_t>(speaker) + 1;
}

inline ChannelLabels KlsToSDKAudioChannelLayout(const zebmediatypes::AudioChannelLayout& layout)
{
    ChannelLabels labels{};
    std::transform(layout.begin(), layout.begin() + std::min(layout.size(), labels.size()), labels.begin(),
                   ChannelLabelOf);
    return labels;
}

} // namespace Ost
