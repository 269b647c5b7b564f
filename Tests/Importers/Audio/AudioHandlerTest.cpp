/*
 * Drives an AudioHandler through a fake reader whose samples give away their channel and frame, so
 * that a misplaced one shows up as a wrong number. Configure sets up the channels, the windows and
 * the read callback and has to come before Serve, which requests frames into fresh buffers and
 * returns them for comparison. The callback counts its calls in mLoads and supplies nothing from
 * mReadable on, which a test lowers to make the stream end sooner than its declared length.
 */
#include "AudioHandler.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "SuiteCache.h"

#include <gmock/gmock.h>

#include <cstring>

using Importer::AudioHandler;
using Importer::SampleFormat;
using testing::ElementsAre;

namespace {

// Windows of 10 frames of a stream of 25, in which channel c of frame f is 100 c + f + 1.
class AudioHandlerTest : public Testing::ImporterTest {
protected:
    void Configure(uint32_t sourceChannels, uint32_t destinationChannels)
    {
        mDestinations = destinationChannels;
        mHandler.SetChannelMap(sourceChannels, destinationChannels);
        mHandler.streamLength = 25;
        // The size has to be set before SetSampleFormat, which combines it with the kind.
        mHandler.bytesPerSample = sizeof(float);
        mHandler.SetRawBufferSize(10 * sourceChannels * sizeof(float));
        mHandler.SetSampleFormat(AudioHandler::SampleKind::Float);
        // The source channel count is captured by value, so a later change of the map leaves the
        // layout of the fake stream alone, while mReadable is looked up again at each load.
        mHandler.readCallback = [=, this](int64_t start, uint32_t frames, std::span<uint8_t> raw,
                                          uint32_t& read) {
            ++mLoads;
            // With 14 readable frames, a load of 10 from frame 10 gets 4, and one from frame 20
            // gets 0 instead of a negative count.
            read = std::clamp<int64_t>(mReadable - start, 0, frames);
            for (uint32_t i = 0; i < read * sourceChannels; ++i) {
                const auto sample =
                    static_cast<float>(100 * (i % sourceChannels) + start + i / sourceChannels + 1);
                std::memcpy(&raw[i * sizeof sample], &sample, sizeof sample);
            }
            return HostResult::Ok;
        };
    }

    // Channel after channel.
    std::vector<float> Serve(int64_t position, uint32_t frames, HostResult expected = HostResult::Ok)
    {
        // No sample is -1, so a frame left unwritten can be told from silence, which is 0.
        std::vector<float> samples(mDestinations * frames, -1);
        std::vector<float*> channels;
        for (uint32_t c = 0; c < mDestinations; ++c)
            channels.push_back(&samples[c * frames]);
        EXPECT_EQ(mHandler.Serve({.position = position, .frameCount = frames, .buffers = channels.data()}),
                  expected);
        return samples;
    }

    AudioHandler mHandler;
    uint32_t mDestinations = 0;
    int64_t mReadable = 25;
    int mLoads = 0;
};

TEST_F(AudioHandlerTest, ChannelsWithoutASourceAreSilent)
{
    Configure(5, 6);
    EXPECT_THAT(Serve(0, 1), ElementsAre(1, 101, 201, 301, 401, 0));
    mHandler.SetChannelMap(55);
    EXPECT_THAT(Serve(0, 1), ElementsAre(1, 101, 201, 0, 301, 401));

    mDestinations = 2;
    // Source channel 4 gives 400 + 9 + 1 = 410, then 411. The other half of the pair would be
    // channel 5, which a source of five lacks.
    mHandler.SelectSourceChannelPair(4);
    EXPECT_THAT(Serve(9, 2), ElementsAre(410, 411, 0, 0));
}

TEST_F(AudioHandlerTest, OnlyAStreamThatEndsEarlyMakesLaterLoadsFail)
{
    Configure(1, 1);
    EXPECT_THAT(Serve(23, 4), ElementsAre(24, 25, 0, 0));
    EXPECT_THAT(Serve(25, 1), ElementsAre(0));
    EXPECT_THAT(Serve(INT64_MAX, 1), ElementsAre(0));
    EXPECT_THAT(Serve(3, 1), ElementsAre(4));

    mReadable = 14;
    EXPECT_THAT(Serve(12, 4), ElementsAre(13, 14, 0, 0));
    // The short load itself still succeeded, with zeros for what was missing; it is the next load
    // that reports the failure.
    Serve(0, 1, HostResult::OutOfMemory);
}

TEST_F(AudioHandlerTest, FramesBeforeTheStartAreSilence)
{
    Configure(2, 2);
    EXPECT_THAT(Serve(-2, 4), ElementsAre(0, 0, 1, 2, 0, 0, 101, 102));
    EXPECT_THAT(Serve(-3, 2), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(Serve(INT64_MIN, 1), ElementsAre(0, 0));
    // 27 frames from -1 cover the whole stream and one frame beyond either end.
    EXPECT_THAT(Serve(-1, 27), testing::AllOf(testing::Contains(25), testing::Not(testing::Contains(-1))));

    // A sequential stream is restarted by a request that straddles its start, and left alone by one before
    // it.
    mHandler.sequentialOnly = true;
    EXPECT_THAT(Serve(3, 1), ElementsAre(0, 0));
    EXPECT_THAT(Serve(-1, 2), ElementsAre(0, 1, 0, 101));
    EXPECT_THAT(Serve(-5, 1), ElementsAre(0, 0));
    // Frame 0 went out with the straddling request, so frame 1 is next, whatever position is asked
    // for.
    EXPECT_THAT(Serve(9, 1), ElementsAre(2, 102));
}

TEST_F(AudioHandlerTest, ASequentialStreamGoesOnUnlessItIsRestarted)
{
    Configure(1, 1);
    mHandler.sequentialOnly = true;
    EXPECT_THAT(Serve(0, 2), ElementsAre(1, 2));
    EXPECT_THAT(Serve(20, 2), ElementsAre(3, 4));
    EXPECT_THAT(Serve(0, 1), ElementsAre(1));
}

TEST_F(AudioHandlerTest, FullWindowsComeBackFromTheHostsCache)
{
    Importer::SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
    Configure(2, 2);
    mHandler.SetCacheSuites({"a file"}, 0);
    const std::vector<float> first = Serve(0, 25);
    // 25 frames take windows of 10, 10 and 5.
    EXPECT_EQ(mLoads, 3);
    EXPECT_EQ(Serve(0, 25), first);
    EXPECT_EQ(mLoads, 4); // the short last one

    mHandler.SetCacheSuites({"a file"}, 1);
    // The window stored under the same name with 0 is not found with 1, so it is loaded afresh.
    Serve(0, 1);
    EXPECT_EQ(mLoads, 5);
}

TEST_F(AudioHandlerTest, KindAndSizeChooseTheFormat)
{
    using enum AudioHandler::SampleKind;
    const std::tuple<AudioHandler::SampleKind, uint32_t, SampleFormat> cases[] = {
        {Integer, 1, SampleFormat::Unsigned8},
        {IntegerWithSigned8, 1, SampleFormat::Signed8},
        {Float, 8, SampleFormat::Float64},
        {Float, 2, SampleFormat::Unsupported},
        {FloatBigEndian, 8, SampleFormat::Unsupported},
        {IntegerBigEndian, 3, SampleFormat::Signed24BigEndian}};
    for (const auto& [kind, bytes, format] : cases) {
        mHandler.bytesPerSample = bytes;
        EXPECT_EQ(mHandler.SetSampleFormat(kind), format);
    }
}

} // namespace
