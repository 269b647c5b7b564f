/*
 * Checks the engine's sound against ffmpeg's decode of the same clips, sample by sample, and then
 * the packet decoder by itself. In the engine tests InitAudio has to come first, since it gives
 * the channel count and length by which the reads are laid out. ReadSound fetches a range through
 * GetAudio, and WorstDifference reduces the comparison to one number.
 */
#include "EngineTest.h"

#include <cstring>

using namespace Testing;
using namespace tovrin;
using Error = MainConceptAudioDecoder::Error;

namespace {

// The decoders deliver 16 bits.
constexpr float kRounding = 0.6f / 32768;

// The buffers start at 9, far outside the range of sound, so a sample that GetAudio leaves
// unwritten shows up as a large difference.
Client::AudioChannels ReadSound(Engine& engine, size_t channels, int64_t start, uint32_t frames)
{
    Client::AudioChannels sound(channels, std::vector<float>(frames, 9));
    std::vector<float*> buffers;
    for (auto& channel : sound)
        buffers.push_back(channel.data());
    EXPECT_EQ(engine.GetAudio({start, frames, buffers.data(), {}}), HostResult::Ok);
    return sound;
}

// Runs over the size of ours, so theirs needs at least as many channels and frames. Callers allow
// 0.6 of a 16-bit step: half a step for rounding and a little for float arithmetic.
float WorstDifference(const Client::AudioChannels& ours, const Client::AudioChannels& theirs)
{
    float worst = 0;
    for (size_t channel = 0; channel < ours.size(); ++channel)
        for (size_t frame = 0; frame < ours[channel].size(); ++frame)
            worst = std::max(worst, std::abs(ours[channel][frame] - theirs[channel][frame]));
    return worst;
}

using EngineSound = EngineTest;

TEST_F(EngineSound, LinesUpWithFfmpegsFromAnyPosition)
{
    // Quad has no number of its own in AAC, so it is described in every packet.
    const std::pair<size_t, std::string> layouts[] = {
        {1, "-ar 44100"}, {2, ""}, {6, ""}, {4, "-af channelmap=channel_layout=quad"}};
    for (const auto& [channels, arguments] : layouts) {
        SCOPED_TRACE(channels);
        const auto movie = GeneratedClip("engine-aac.mp4", kPattern + ToneInput(channels) + kX264 + "-c:a " +
                                                               kPlainAAC + " " + arguments);
        const auto engine = OpenEngine(movie);
        imFileInfoRec8 info;
        ASSERT_EQ(engine->InitAudio(info), HostResult::Ok);
        ASSERT_EQ(info.channelCount, channels);
        const auto length = static_cast<int64_t>(info.sampleFrames.Get());
        Client::AudioChannels expected = DecodedSound(movie, 0, channels);
        EXPECT_EQ(length, expected.front().size());
        // Cuts or pads ffmpeg's sound to the engine's length, so excerpts near the end line up
        // even if the check above has failed.
        for (auto& channel : expected)
            channel.resize(length);
        // No read starts where the one before it ended, so each has to find its position anew. The
        // first runs 1300 frames past the end and the fifth lies wholly beyond it. The third takes
        // the last frame of one 1024-frame packet and the first of the next, and the sixth begins
        // at 40 times 1024.
        const std::pair<int64_t, uint32_t> reads[] = {{length - 700, 2000}, {50'001, 3000},   {1023, 2},
                                                      {0, 80'000},          {length + 5, 10}, {40'960, 1024}};
        for (const auto& [start, frames] : reads)
            EXPECT_LE(WorstDifference(ReadSound(*engine, channels, start, frames),
                                      Excerpt(expected, start, frames)),
                      kRounding)
                << start;
    }
}

// A packet or two give no step between packets to go by, but each is still heard whole.
TEST_F(EngineSound, AShortSoundIsHeard)
{
    // Even at 48000 samples a second this tone has 480 frames, less than half an AAC packet.
    const auto movie =
        GeneratedClip("engine-short-aac.mp4", kPattern + ToneInput(2, 0.01) + kX264 + "-c:a " + kPlainAAC);
    const auto engine = OpenEngine(movie);
    imFileInfoRec8 info;
    ASSERT_EQ(engine->InitAudio(info), HostResult::Ok);
    const Client::AudioChannels expected = DecodedSound(movie, 0, 2);
    ASSERT_EQ(info.sampleFrames.Get(), expected.front().size());
    const auto frames = static_cast<uint32_t>(expected.front().size());
    EXPECT_LE(WorstDifference(ReadSound(*engine, 2, 0, frames), expected), kRounding);
}

TEST_F(EngineSound, AFileWithoutAnySaysSo)
{
    imFileInfoRec8 info;
    // OpenEngine itself expects Ok, so a missing sound track doesn't keep the video from opening.
    EXPECT_EQ(OpenEngine(H264Clip())->InitAudio(info), HostResult::CreationFailed);
    EXPECT_FALSE(info.hasAudio);
}

TEST(AudioDecoder, DecodesEveryFrameOfAPacketWithinItsOutput)
{
    using enum CodecSDK::StreamType;
    const std::tuple<CodecSDK::StreamType, std::string, std::string, size_t> streams[] = {
        {AAC, "tone.aac", "-c:a aac", 1024},
        {MPEG1Audio, "tone.mp2", "-ar 44100", 1152},
        {MPEG2Audio, "tone.mp3", "-ar 22050 -write_xing 0 -id3v2_version 0", 576}};
    for (const auto& [type, name, arguments, packetFrames] : streams) {
        SCOPED_TRACE(name);
        const auto file = GeneratedClip(name, ToneInput(2, 0.3) + arguments);
        const Bytes stream = ReadBytes(file);
        const Bytes expected = FfmpegOutput(file, "-f s16le");
        // Two channels of 16 bits: an AAC packet of 1024 frames gives 4096 bytes.
        const size_t packetBytes = packetFrames * 2 * sizeof(int16_t);
        MainConceptAudioDecoder decoder({type, 2, 48000, 2, stream});

        for (const bool skips : {false, true}) {
            // The same decoder is initialized again for the second pass, so nothing of the first
            // may carry over.
            ASSERT_EQ(decoder.Init(), Error::None);
            ASSERT_EQ(decoder.GetBytesPerSample(), 2);
            // When the decoder skips, its output starts one packet later, and so must the expected
            // bytes.
            const std::span wanted = std::span(expected).subspan(skips ? packetBytes : 0);
            // Room for 100 samples fewer than the stream holds, so the decoder has to stop inside
            // a packet and report exactly the bytes that fit.
            std::vector<int16_t> samples(wanted.size() / 2 - 100, 0);
            const auto decoded = decoder.Decode(
                stream, {reinterpret_cast<uint8_t*>(samples.data()), samples.size() * 2}, skips);
            ASSERT_EQ(decoded.bytes, samples.size() * 2);
            for (size_t i = 0; i < samples.size(); ++i) {
                int16_t sample = 0;
                // Copied, since the byte buffer promises no alignment for 16-bit values.
                std::memcpy(&sample, &wanted[2 * i], sizeof sample);
                ASSERT_NEAR(samples[i], sample, 2) << i;
            }
        }
        Bytes output(packetBytes);
        // Fifty bytes of 1 contain no frame header to lock on to.
        EXPECT_EQ(decoder.Decode(Bytes(50, 1), output).error, Error::DecodeFailed);
    }
    // The type alone is not enough: the same type was accepted above with channels, rate and
    // stream given.
    EXPECT_EQ(MainConceptAudioDecoder({MPEG1Audio}).Init(), Error::Unsupported);
    EXPECT_EQ(MainConceptAudioDecoder({AC3}).Init(), Error::Unsupported);
}

} // namespace
