/*
 * Runs the importer on a Canon raw movie whose decoder is a double, and compares its frames with
 * pictures computed by the test. A frame needs both its raw sample and its metadata sample, and
 * the clip's settings steer the development, so the tests take away or change one of these at a
 * time. Each test adjusts the movie description first and then opens it, since opening writes the
 * file. The double's counters show how often a decoder was made or used, and it can hold decodes
 * to fix the order of events.
 */
#include "Activity.h"
#include "AddressSpaceLimit.h"
#include "HostConfiguration.h"
#include "HostReports.h"
#include "ImporterTest.h"
#include "RawDoubles.h"
#include "ReadHooks.h"
#include "Recorder.h"
#include "ScopedSetting.h"

#include <gmock/gmock.h>
#include <latch>
#include <zebmediatypes/PixelFormat.h>

namespace {

using namespace Testing;

class CanonRaw : public ImporterTest {
protected:
    Client::Clip OpenMovie() { return Open(WriteMovie(mScratch / "clip.crm", mMovie)); }

    // The clip keeps its settings as plain bytes. This returns a reference into them, not a copy,
    // so an assignment through it changes how the next frames are developed.
    static CanonRawSettings& SettingsOf(const Client::Clip& clip)
    {
        return *reinterpret_cast<CanonRawSettings*>(clip.Settings().data());
    }

    // The expected picture is computed from the settings as they are now, so call this before
    // changing them again. A missing frame ends only this helper, not the test that called it.
    static void ExpectPicture(const Pln::PlenarPtr& frame, const Client::Clip& clip, int32_t index)
    {
        ASSERT_TRUE(frame) << "frame " << index;
        const Bytes expected =
            DevelopRawPicture(frame->Format(), RawSampleOf(index), CanonMetadataOf(index), clip.Settings());
        EXPECT_EQ(MeanDifference(frame->Pixels(), expected), 0) << "frame " << index;
    }

    InstalledCanonRaw mDecoder;
    MovieSpec mMovie = MakeCanonRawMovie();
};

TEST_F(CanonRaw, StartsFromTheCamerasSettingsAndFollowsTheUsers)
{
    const Client::Clip clip = OpenMovie();
    EXPECT_THAT(clip.PixelFormats(), testing::ElementsAre(Pixels::kBGRX8, Pixels::kXRGB16));
    const CanonRawSettings asShot{.colorTemperature = kAsShotKelvin,
                                  .tint = kAsShotTint,
                                  .asShotColorTemperature = kAsShotKelvin,
                                  .asShotTint = kAsShotTint};
    ASSERT_EQ(SettingsOf(clip), asShot);

    const Client::AsyncClip async(clip);
    // The same two frames are asked for under both exposures, each through an asynchronous and a
    // direct request. A picture kept from exposure 0 and returned for 1.5 would fail the
    // comparison.
    for (const float exposure : {0.0F, 1.5F}) {
        SettingsOf(clip).exposure = exposure;
        for (const int32_t frame : {5, 0}) {
            async.Initiate({frame});
            ExpectPicture(async.Await({frame}), clip, frame);
            ExpectPicture(clip.ReadFrame({frame, {16, 8, Pixels::kXRGB16}}), clip, frame);
        }
    }

    // The recorder starts only now, so it hears no reads from opening the clip or fetching frames.
    // The exposure is still 1.5 here, so the equality below also proves that the call puts the
    // settings back.
    const Recorder reads(Host::FileReads());
    AsShotSettingsRec record{.settings = clip.Settings().data(), .size = sizeof asShot};
    clip.Call(Selector::GetAsShotSourceSettings, record);
    EXPECT_EQ(SettingsOf(clip), asShot);
    EXPECT_TRUE(reads.Events().empty());
}

TEST_F(CanonRaw, AFrameFailsWhenEitherOfItsReadsDoes)
{
    const Client::Clip clip = OpenMovie();
    // Each round uses a frame not asked for before. When read 1 fails, nothing has been decoded;
    // when read 2 fails, the count is still 1, from the successful retry of the first round.
    for (const int read : {1, 2}) {
        Host::ReadFault().FailNth(read);
        EXPECT_EQ(ResultOf([&] { clip.ReadFrame({read}); }), HostResult::OtherError);
        EXPECT_EQ(mDecoder.GetCounts().decodes, read - 1);
        ExpectPicture(clip.ReadFrame({read}), clip, read);
    }
}

TEST_F(CanonRaw, TheMetadataMayBeInAFileOfItsOwn)
{
    mMovie.tracks[1].mediaFile = mScratch / "metadata.dat";
    mMovie.tracks[1].dataReference = AliasReference(mMovie.tracks[1].mediaFile);
    const Client::Clip clip = OpenMovie();
    EXPECT_EQ(SettingsOf(clip).colorTemperature, kAsShotKelvin);
    ExpectPicture(clip.ReadFrame({3}), clip, 3);
}

// A frame is developed with its own metadata or not at all. The metadata of frame 1 claims a large part of a
// sparse file, which can be read into its buffer but not copied again for the decoder.
TEST_F(CanonRaw, WithoutMemoryForItsMetadataOnlyThatFrameFails)
{
#ifdef TARQUIL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    // This is 256 MiB. The limit set below is twice that, which leaves room for one buffer of this
    // size beside everything else, but not for two.
    constexpr uint32_t kLarge = 256 << 20;
    TrackSpec& metadata = mMovie.tracks[1];
    metadata.mediaFile = mScratch / "metadata.dat";
    metadata.dataReference = AliasReference(metadata.mediaFile);
    // In this box a common sample size of 0 means that a table follows with one size for each
    // sample, after their number. Only the entry of sample 1 is falsified.
    std::vector<Bytes> sizes = {Be32(0), Be32(metadata.samples.size())};
    for (size_t sample = 0; sample < metadata.samples.size(); ++sample)
        sizes.push_back(Be32(sample == 1 ? kLarge : metadata.samples[sample].data.size()));
    metadata.replacedBoxes["stsz"_fourcc] = MakeFullBox("stsz"_fourcc, 0, 0, sizes);
    const auto path = WriteMovie(mScratch / "clip.crm", mMovie);
    std::filesystem::resize_file(metadata.mediaFile, metadata.samples[0].data.size() + kLarge);
    const Client::Clip clip = Open(path);

    // The result is kept outside the block so that the limit is lifted before anything is
    // compared, as a failing expectation needs memory for its message.
    HostResult result = HostResult::Ok;
    {
        const AddressSpaceLimit limit(uint64_t{kLarge} * 2);
        ASSERT_TRUE(limit.IsSet());
        result = ResultOf([&] { clip.ReadFrame({1}); });
    }
    EXPECT_EQ(result, HostResult::OtherError);
    EXPECT_EQ(mDecoder.GetCounts().decodes, 0);
    ExpectPicture(clip.ReadFrame({0}), clip, 0);
    // With the limit gone the same frame can be had. Its picture isn't compared, because its
    // metadata is now the huge sample and not what ExpectPicture would use.
    EXPECT_TRUE(clip.ReadFrame({1}));
}

TEST_F(CanonRaw, NothingIsDecodedWithoutTheMetadataTrackOrTheBox)
{
    // Each round lacks just one of the two: first the track is disabled and the box present, then
    // the track is enabled and the box gone.
    for (const bool hasBox : {true, false}) {
        mMovie = MakeCanonRawMovie();
        mMovie.tracks[1].enabled = !hasBox;
        if (!hasBox) mMovie.movieBoxes.clear();
        const Client::Clip clip = OpenMovie();
        EXPECT_EQ(SettingsOf(clip), CanonRawSettings{});
        // The asynchronous request is refused at once, with a different result from that of the
        // direct read.
        EXPECT_EQ(Client::AsyncClip(clip).Initiate({0}), HostResult::BadFile);
        EXPECT_EQ(ResultOf([&] { clip.ReadFrame({0}); }), HostResult::OtherError);
    }
}

TEST_F(CanonRaw, RequestsShareTheirLimitedDecodersAndCanBeMergedOrCancelled)
{
    const ScopedSetting limit("Tarquil.CanonRawInstanceCount", 1);
    const ScopedSetting threads("Tarquil.DecodeQueueThreads", 1);
    const Client::Clip clip = OpenMovie();
    const Client::AsyncClip async(clip);
    const Recorder failures(Host::FrameFailures());
    // Decodes must be held before the first request, or frame 0 could finish and free the only
    // decoder before the others are queued.
    mDecoder.HoldDecodes();
    async.Initiate({0});
    mDecoder.AwaitHeldDecodes(1);

    // The one decoder is busy, so none of these can end yet. Their reads wait, so that frame 2 is surely
    // still in the queue when it is cancelled, however the threads are scheduled.
    std::latch cancelled(1);
    {
        // The latch is declared outside this block so that it outlives the listener waiting on it.
        const auto listener = Host::FileReads().Listen([&](const Host::FileRead&) { cancelled.wait(); });
        for (const int32_t frame : {1, 2, 1, 1})
            EXPECT_EQ(async.Initiate({frame}), HostResult::Ok);
        async.Cancel({2});
        cancelled.count_down();
    }
    // Two completions are enough: one for frame 0 and one for the three merged requests for frame
    // 1. Frame 2 never reaches the decoder, and its cancellation isn't reported as a failure.
    mDecoder.CompleteOldestDecode();
    mDecoder.CompleteOldestDecode();
    Host::WaitUntilIdle();

    ExpectPicture(async.Find({1}), clip, 1);
    EXPECT_FALSE(async.Find({2}));
    EXPECT_EQ(mDecoder.GetCounts().made, 1);
    EXPECT_EQ(mDecoder.GetCounts().decodes, 2);
    EXPECT_TRUE(failures.Events().empty());
}

TEST_F(CanonRaw, AColourManagingHostIsToldOfEveryColourSpace)
{
    Host::GetConfiguration().managesSourceColorSpaces = true;
    const Client::Clip clip = OpenMovie();
    ColorSpaceRec record{.importer = clip.Object()};
    EXPECT_EQ(Module().CallWithIndex(Selector::GetColorSpace, 18, &record), HostResult::NoSuchStream);
    EXPECT_EQ(Module().CallWithIndex(Selector::GetColorSpace, 10, &record), HostResult::Ok);
    EXPECT_EQ(record.codes.Get(), (vmxSEIColorCodesRec{PrimariesCode::BT2020, TransferCode::PQ,
                                                       MatrixCode::Identity, 8, 1, 1, 0}));

    EXPECT_EQ(Module().Call(Selector::GetColorSpaceFromOpaqueData, clip.Settings().data(), &record),
              HostResult::Ok);
    EXPECT_EQ(record.codes.Get().transfer, TransferCode::CanonLog2);
    // Settings of another format must be turned down, so the importer has to recognise the bytes
    // before it reads a colour space from them.
    ProResRawSettings foreign;
    EXPECT_EQ(Module().Call(Selector::GetColorSpaceFromOpaqueData, &foreign, &record),
              HostResult::OtherError);
}

} // namespace
