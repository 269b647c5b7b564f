#include "Sound.h"

#include <cstring>

namespace Testing {

std::string ToneInput(int channels, double seconds)
{
    std::string tones;
    for (int channel = 0; channel < channels; ++channel)
        tones += (channel > 0 ? "|" : "") + ("0.4*sin(" + std::to_string(2777 - 419 * channel) + "*t)");
    return " -f lavfi -i aevalsrc=" + tones + ":s=48000:d=" + std::to_string(seconds) + " ";
}

Client::AudioChannels DecodedSound(const std::filesystem::path& movie, int track, size_t channels)
{
    const Bytes bytes = FfmpegOutput(movie, "-map 0:a:" + std::to_string(track) + " -f f32le");
    Client::AudioChannels sound(channels);
    for (size_t sample = 0; sample < bytes.size() / sizeof(float); ++sample)
        std::memcpy(&sound[sample % channels].emplace_back(), &bytes[sample * sizeof(float)], sizeof(float));
    return sound;
}

Client::AudioChannels Excerpt(const Client::AudioChannels& sound, int64_t start, size_t frames)
{
    Client::AudioChannels excerpt(sound.size(), std::vector<float>(frames));
    for (size_t channel = 0; channel < sound.size(); ++channel)
        for (size_t frame = 0; frame < frames; ++frame)
            if (const size_t at = start + frame; at < sound[channel].size())
                excerpt[channel][frame] = sound[channel][at];
    return excerpt;
}

} // namespace Testing
