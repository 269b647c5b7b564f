// The paragraphs of the file description that tell of one sample description each.
#pragma once

#include "LocalizedText.h"

#include <Pondrel/IQTMovie.h>

namespace Tarquil {

TextHandle DescribeVideoSampleDescription(const QT::IQTMovie& movie, const QT::TrackRef& track, size_t index,
                                          const TextFormatter& formatter);
TextHandle DescribeAudioSampleDescription(const QT::IQTTrack& track, size_t index,
                                          const TextFormatter& formatter);
TextHandle DescribeCaptionSampleDescription(const QT::IQTTrack& track, size_t index,
                                            const TextFormatter& formatter);

// The speakers in the order of the file's channels, such as "L, C, R".
std::string DescribeChannelLayout(const QT::ChannelMap& map);

// With two decimals, rounded.
std::string DecimalText(double value);

} // namespace Tarquil
