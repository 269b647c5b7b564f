/*
 * Reads the sound of a clip, and of further streams in its file, in short steps and writes it as
 * interleaved floats to a WAV file, a raw file, both or neither. RunAudio picks the streams and
 * puts them into a StreamGroup, whose channels then act as one row. OpenOutputs writes the WAV
 * header before any sample is read, so the count must be settled by then. ReadInSteps follows, and
 * Interleave returns what the Read before it left in the group.
 */
#include "Commands.h"
#include "HostConfiguration.h"
#include "Output.h"
#include "Patience.h"
#include "Refusals.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Driver {

namespace {

using Client::Clip;

// About a chunk. An importer can share a read between streams only while they stay close to each other.
constexpr int64_t kSampleFramesPerStep = 1024;

// Its bytes go to the file as they lie in memory, so the order and the sizes of the members are
// the file format itself.
struct WaveHeader {
    using Tag = std::array<char, 4>;
    static constexpr uint16_t kFloatSamples = 3;

    Tag riff{'R', 'I', 'F', 'F'};
    Packed<uint32_t> riffBytes;
    Tag wave{'W', 'A', 'V', 'E'};

    Tag format{'f', 'm', 't', ' '};
    // Counts from encoding up to fact: 2 + 2 + 4 + 4 + 2 + 2 + 2 = 18 bytes.
    Packed<uint32_t> formatBytes = offsetof(WaveHeader, fact) - offsetof(WaveHeader, encoding);
    Packed<uint16_t> encoding = kFloatSamples;
    Packed<uint16_t> channels;
    Packed<uint32_t> sampleRate;
    Packed<uint32_t> bytesPerSecond;
    Packed<uint16_t> bytesPerFrame;
    Packed<uint16_t> bitsPerSample = uint16_t{sizeof(float) * CHAR_BIT};
    Packed<uint16_t> extensionBytes;

    Tag fact{'f', 'a', 'c', 't'};
    Packed<uint32_t> factBytes = uint32_t{sizeof(uint32_t)};
    Packed<uint32_t> sampleFrames;

    Tag data{'d', 'a', 't', 'a'};
    Packed<uint32_t> dataBytes;
};

// Streams that are read in step, as one row of channels.
class StreamGroup {
public:
    // The clips are borrowed and must outlive the group. Channels start empty and get their length
    // in Read.
    explicit StreamGroup(const std::vector<const Clip*>& clips)
    {
        for (const Clip* clip : clips)
            mStreams.push_back({clip, Client::AudioChannels(clip->Info().channelCount)});
    }

    size_t StreamCount() const { return mStreams.size(); }

    size_t ChannelCount() const
    {
        size_t count = 0;
        for (const Stream& stream : mStreams)
            count += stream.channels.size();
        return count;
    }

    // Needs at least one stream, as SampleRate does; RunAudio sees to that.
    int64_t Length() const { return std::ranges::max_element(mStreams, {}, &Stream::Length)->Length(); }

    // Nothing when the streams differ.
    std::optional<float> SampleRate() const
    {
        const auto rateOf = [](const Stream& stream) { return stream.clip->Info().sampleRate.Get(); };
        const auto [slowest, fastest] = std::ranges::minmax_element(mStreams, {}, rateOf);
        return rateOf(*slowest) == rateOf(*fastest) ? std::optional(rateOf(*slowest)) : std::nullopt;
    }

    // A stream that has ended is silent.
    void Read(int64_t position, size_t count)
    {
        // Strict: a real host's buffers hold whatever was there, here a value that no sample has.
        const bool isFilled = Host::GetConfiguration().Strict();
        for (Stream& stream : mStreams) {
            const bool hasEnded = position >= stream.Length();
            for (std::vector<float>& channel : stream.channels) {
                // With lengths of 2000 and 3000, the step at 2048 zeroes the shorter stream's
                // channels, so the row keeps its width. The step at 1024 still asks that stream
                // for all 1024 samples, past its end.
                if (hasEnded)
                    channel.assign(count, 0);
                else if (isFilled)
                    channel.assign(count, std::numeric_limits<float>::quiet_NaN());
                else
                    channel.resize(count);
            }
            if (!hasEnded) stream.clip->ReadAudio(position, stream.channels);
        }
        mCount = count;
    }

    // What was read last.
    std::span<const std::byte> Interleave()
    {
        // The result points into mInterleaved and holds until the next call. For a stereo and a
        // mono stream the stride is 3, so frame 2 of the second channel lands at 2 * 3 + 1 = 7.
        const size_t stride = ChannelCount();
        mInterleaved.resize(mCount * stride);
        size_t slot = 0;
        for (const Stream& stream : mStreams)
            for (const std::vector<float>& channel : stream.channels) {
                for (size_t frame = 0; frame < mCount; ++frame)
                    mInterleaved[frame * stride + slot] = channel[frame];
                ++slot;
            }
        return as_bytes(std::span(mInterleaved));
    }

private:
    struct Stream {
        int64_t Length() const { return static_cast<int64_t>(clip->Info().sampleFrames); }

        const Clip* clip;
        Client::AudioChannels channels;
    };

    std::vector<Stream> mStreams;
    size_t mCount = 0;
    std::vector<float> mInterleaved;
};

WaveHeader WaveHeaderOf(const StreamGroup& group, int64_t count)
{
    const std::optional<float> rate = group.SampleRate();
    if (!rate)
        throw std::runtime_error("its streams differ in rate, so choose one for the WAV file with --stream");

    // RIFF counts what follows its own size field, so the first tag and that field are left out.
    constexpr size_t kHeaderBytes = sizeof(WaveHeader) - offsetof(WaveHeader, wave);
    const size_t frameBytes = group.ChannelCount() * sizeof(float);
    // The zero test must come first, as the division relies on it. In stereo a frame is 8 bytes,
    // and the limit is (4294967295 - 50) / 8 = 536870905 frames.
    if (frameBytes == 0 || frameBytes > UINT16_MAX ||
        std::cmp_greater(count, (UINT32_MAX - kHeaderBytes) / frameBytes))
        throw std::runtime_error("the sound doesn't fit a WAV file; use --raw, --stream or --count");

    const auto wholeRate = static_cast<uint32_t>(std::lround(*rate));
    const auto dataBytes = static_cast<uint32_t>(count * frameBytes);
    return {.riffBytes = static_cast<uint32_t>(kHeaderBytes + dataBytes),
            .channels = static_cast<uint16_t>(group.ChannelCount()),
            .sampleRate = wholeRate,
            .bytesPerSecond = static_cast<uint32_t>(wholeRate * frameBytes),
            .bytesPerFrame = static_cast<uint16_t>(frameBytes),
            .sampleFrames = static_cast<uint32_t>(count),
            .dataBytes = dataBytes};
}

// The streams to read, other than the first.
std::vector<std::unique_ptr<Clip>> OpenOtherStreams(const Clip& first, std::optional<uint32_t> only)
{
    if (!only) return OpenFurtherStreams(first);
    std::vector<std::unique_ptr<Clip>> streams;
    // An empty result tells RunAudio that the chosen stream is the clip it already has.
    if (*only != first.Info().clipID) streams.push_back(OpenStream(first, *only));
    return streams;
}

std::vector<OutputFile> OpenOutputs(const Clip& clip, const AudioOptions& options, const StreamGroup& group,
                                    int64_t count)
{
    std::vector<OutputFile> files;
    if (!options.wavFile.empty()) {
        // Made before the file is opened, so a sound that doesn't fit throws first.
        const WaveHeader header = WaveHeaderOf(group, count);
        files.emplace_back(options.wavFile, clip).Write(as_bytes(std::span(&header, 1)));
    }
    if (!options.rawFile.empty()) files.emplace_back(options.rawFile, clip);
    return files;
}

void ReadInSteps(StreamGroup& group, int64_t start, int64_t count, std::span<OutputFile> files,
                 Patience* patience)
{
    Progress progress(count);
    // A count of 2500 is read as 1024, 1024 and 452.
    for (int64_t done = 0; done < count; done += kSampleFramesPerStep) {
        group.Read(start + done, std::min(kSampleFramesPerStep, count - done));
        // Without files the samples are still read, just not interleaved.
        const auto samples = files.empty() ? std::span<const std::byte>{} : group.Interleave();
        for (OutputFile& file : files)
            file.Write(samples);
        progress.Show(done);
        if (patience) patience->Check(done + kSampleFramesPerStep);
    }
}

} // namespace

void RunAudio(const Clip& clip, const AudioOptions& options)
{
    RequireAudio(clip);
    const auto others = OpenOtherStreams(clip, options.stream);
    std::vector<const Clip*> clips;
    // The clip itself takes part unless another stream was chosen in its place.
    if (!options.stream || others.empty()) clips.push_back(&clip);
    for (const auto& other : others)
        clips.push_back(other.get());

    StreamGroup group(clips);
    // The default runs from the start to the end of the longest stream, and is 0 when the start
    // lies beyond it.
    const int64_t count = options.count.value_or(std::max<int64_t>(group.Length() - options.start, 0));
    std::vector<OutputFile> files = OpenOutputs(clip, options, group, count);
    Patience patience(clip, count, "sample frames", "--count");
    // Patience applies only to a length that the options leave open.
    ReadInSteps(group, options.start, count, files, options.count ? nullptr : &patience);
    for (OutputFile& file : files)
        file.Close();
    PrintJson({{"streams", group.StreamCount()}, {"sampleFrames", count}});
}

} // namespace Driver
