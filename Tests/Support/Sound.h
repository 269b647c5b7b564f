// Movies with sound, and what ffmpeg hears in them.
#pragma once

#include "Clip.h"
#include "Ffmpeg.h"

namespace Testing {

// ffmpeg's arguments for an input with another tone in each channel. It ends within a packet of any codec.
std::string ToneInput(int channels, double seconds = 1.5107);
inline constexpr uint64_t kToneFrames = 72514;

// Without the noise that the encoder substitutes for quiet bands, which depends on where decoding began.
inline constexpr char kPlainAAC[] = "aac -aac_coder fast -aac_pns 0";

// Ends where the movie ends the sound, which ffmpeg decodes on to the end of the last packet.
Client::AudioChannels DecodedSound(const std::filesystem::path& movie, int track, size_t channels);

// Frames outside the sound are silence.
Client::AudioChannels Excerpt(const Client::AudioChannels& sound, int64_t start, size_t frames);

} // namespace Testing
