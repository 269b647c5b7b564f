// Which tracks the intra-frame reader decodes, and with which of the host's decompressors.
#pragma once

#include "BrasqueDecoderState.h"

#include <Pondrel/IQTTrack.h>

namespace Tarquil {

// The depths of 8-bit colour, as descriptions count them.
inline constexpr uint16_t kOpaqueDepth = 24;
inline constexpr uint16_t kDepthWithAlpha = 32;

bool CanDecodeNatively(const QT::TrackRef& track, FourCC codec);
bool CanDecodeTrackNatively(const QT::TrackRef& track);

// For the codecs whose decompressor a host may lack: Canon Cinema RAW Light and CineForm.
bool HostHasDecompressor(FourCC codec);

// Fills in the codec's type, value, pool, limit and properties. False when nothing decodes the track.
bool ChooseDecompressor(const QT::TrackRef& track, bool hasLegacyAlpha, Brasque::DecoderStateParams& params);

Brasque::HdrTransfer GetHdrTransfer(const QT::IQTTrack& track);

} // namespace Tarquil
