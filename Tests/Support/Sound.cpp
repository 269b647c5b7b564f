#include "Sound.h"

#include <cstring>
#include <sstream>

namespace Testing {

std::string ToneInput(int channels, double seconds)
{
    std::string tones;
    for (int channel = 0; channel < channels; ++channel)
        tones += (channel > 0 ? "|" : "") + ("0.4*sin(" + std::to_string(2777 - 419 * channel) + "*t)");
    return " -f lavfi -i aevalsrc=" + tones + ":s=48000:d=" + std::to_string(seconds) + " ";
}

namespace {

struct Packet {
    int64_t time = 0;
    int64_t duration = 0;
};

// The first and the last packet of the stream as ffprobe reads it, in its time base.
std::pair<Packet, Packet> EndPackets(const std::filesystem::path& movie, const std::string& arguments)
{
    std::istringstream lines(
        FfprobeOutput(movie, arguments + " -show_entries packet=pts,duration -of csv=p=0"));
    std::vector<Packet> packets;
    // A packet with side data is followed by a line of its own for that.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Packet packet;
        char comma = 0;
        if (fields >> packet.time >> comma >> packet.duration) packets.push_back(packet);
    }
    if (packets.empty()) throw std::runtime_error("ffprobe found no packets in " + movie.string());
    return {packets.front(), packets.back()};
}

// ffmpeg decodes the last packet whole, but the movie may end its sound sooner: by the packet's own duration
// (an encoder's padding), which ffprobe gives with the edits left out, or by the edit.
size_t SoundFrames(const std::filesystem::path& movie, int track)
{
    const std::string stream = "-select_streams a:" + std::to_string(track);
    const auto [first, last] = EndPackets(movie, stream);
    const Packet ownLast = EndPackets(movie, stream + " -ignore_editlist 1").second;
    std::istringstream fields(FfprobeOutput(
        movie, stream + " -show_entries stream=sample_rate,time_base,start_pts,duration_ts -of csv=p=0"));
    int64_t rate = 0, num = 0, den = 0, start = 0, edited = 0;
    char separator = 0;
    if (!(fields >> rate >> separator >> num >> separator >> den >> separator >> start >> separator >>
          edited) ||
        num <= 0 || den <= 0)
        throw std::runtime_error("ffprobe gave no timing for " + movie.string());
    const int64_t end = std::min(last.time + ownLast.duration, start + edited);
    return static_cast<size_t>(
        std::max<int64_t>((end - std::max<int64_t>(first.time, 0)) * num * rate / den, 0));
}

} // namespace

Client::AudioChannels DecodedSound(const std::filesystem::path& movie, int track, size_t channels)
{
    const Bytes bytes = FfmpegOutput(movie, "-map 0:a:" + std::to_string(track) + " -f f32le");
    const size_t frames = std::min(bytes.size() / sizeof(float) / channels, SoundFrames(movie, track));
    Client::AudioChannels sound(channels);
    for (size_t sample = 0; sample < frames * channels; ++sample)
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
