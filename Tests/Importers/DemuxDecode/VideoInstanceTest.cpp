/*
 * Opens generated movies through MPEGInstance and checks which decoder it takes, which suites and
 * options reach that decoder, and what a close leaves behind. The fixture lists Intel as the one
 * hardware decoder and starts the MPEG engine with a frame suite; a test that wants other
 * conditions changes them before it opens another instance. Frames are decoded on the engine held
 * by the instance's hardware state. They are compared with ffmpeg's decode of the same movie, so
 * Expect() has to run before Decodes() or IsFrame().
 */
#include "CapturedDiagnostics.h"
#include "EngineSuites.h"
#include "EngineTest.h"
#include "HostConfiguration.h"
#include "MPEGEngine.h"
#include "MPEGInstance.h"
#include "MemoryHost.h"
#include "ScopedSetting.h"
#include "SuiteCache.h"

#include <gmock/gmock.h>

#include <thread>

using namespace Importer;
using namespace Testing;
using Brasque::CodecVendor;

namespace {

class VideoInstance : public EngineTest {
protected:
    VideoInstance()
    {
        Host::GetConfiguration().h264AccelerationPreference = true;
        Host::GetConfiguration().hardwareDecoders = {CodecVendor::Intel};
        ResetMPEGSettings();
        InitializeMPEGEngine({.frames = CachedSuite<QpixSuite>()});
    }
    // Runs before the base fixture's destructor, so the engine is set back to no suites while the
    // rest of the fixture still exists.
    ~VideoInstance() override { InitializeMPEGEngine({}); }

    static std::filesystem::path WithSound(const std::string& encode)
    {
        return GeneratedClip("instance.mp4", kPattern + ToneInput(1, 0.2) + encode);
    }

    // A failed open is recorded without ending the test, and the instance is returned either way.
    // That is why tests that compare frames assert GetHardwareState() before they follow its
    // pointer.
    static std::unique_ptr<MPEGInstance> OpenInstance(const std::filesystem::path& movie,
                                                      const MPEGOpenRequest& request = {})
    {
        auto instance = std::make_unique<MPEGInstance>(movie.u16string(), MPEGInstance::Purpose::Video);
        EXPECT_EQ(instance->Open(request), HostResult::Ok);
        return instance;
    }
};

TEST_F(VideoInstance, DecodesThroughItsFileAndClosesWithFramesInFlight)
{
    const auto movie = WithSound(kX264);
    Expect(movie);
    const LateDecoding late(Brasque::kCodecH264, CodecVendor::Intel);
    auto instance = OpenInstance(movie);
    ASSERT_TRUE(instance->GetHardwareState());
    EXPECT_FALSE(instance->NeedsVendorDecoder());
    EXPECT_EQ(instance->GetDecoderVendor(), CodecVendor::Intel);

    // Held weakly, since a shared pointer here would keep the engine alive past instance.reset()
    // and the close would not be tested. Each lock() below lasts for one statement.
    const std::weak_ptr<Engine> engine = instance->AcquireHardwareDecoderForFrame(13)->decoder;
    MapOneToOne(*engine.lock());
    late.gate->Open();
    EXPECT_TRUE(Decodes(*engine.lock(), 13));
    instance->Sleep();

    late.gate->Close();
    EXPECT_EQ(Queue(*engine.lock(), 27), VideoStatus::Ok);
    // A weak pointer expires when the last owner lets go, before the engine's destructor has
    // finished. The gate therefore opens once destruction has begun, with frame 27 still
    // undecoded. If something else kept the engine alive, this loop would never end. Declared
    // after the gate and the weak pointer, the thread is joined before either goes away.
    const std::jthread opener([&] {
        while (!engine.expired())
            std::this_thread::yield();
        late.gate->Open();
    });
    instance.reset();
    // The frame comes from the cache, as the engine that was asked for it no longer exists.
    EXPECT_TRUE(IsFrame(Cached(27), 27));
    EXPECT_EQ(tovrin::GetDecoderCounts(CodecVendor::Intel).hd, 0);
}

TEST_F(VideoInstance, TheEnginesTakeTheFrameSuiteOfTheStartUpAndTheirOthersFromTheHost)
{
    const auto movie = WithSound(kX264);
    Expect(movie);
    // Empties what an earlier open may have installed, so the suites found below must come from
    // this one.
    tovrin::InstallEngineFrameSuites({});
    auto instance = OpenInstance(movie);
    ASSERT_TRUE(instance->GetHardwareState());
    const tovrin::EngineFrameSuites suites = tovrin::GetEngineFrameSuites();
    EXPECT_EQ(suites.frames, CachedSuite<QpixSuite>());
    EXPECT_EQ(suites.creator, CachedSuite<QpixCreator2Suite>());
    EXPECT_EQ(suites.cache, CachedSuite<QpixCacheSuite>());
    EXPECT_EQ(suites.firstCreator, nullptr); // the host has none
    Engine& engine = *instance->GetHardwareState()->decoder;
    MapOneToOne(engine);
    EXPECT_TRUE(Decodes(engine, 4));

    // Without a frame suite the engine can't tell the frame's format, and keeps its own.
    InitializeMPEGEngine({});
    // The new instance is opened first and the assignment then destroys the old one, so the engine
    // reference above must not be used from here on.
    instance = OpenInstance(movie);
    EXPECT_EQ(tovrin::GetEngineFrameSuites().frames, nullptr);
    Engine& blind = *instance->GetHardwareState()->decoder;
    MapOneToOne(blind);
    // Half the clip's width of 100, so that an engine which did read the frame's format would show
    // a different decode width.
    mFormat.width = 50;
    Importer::Frame frame = NewFrame();
    blind.DecodeFrame(RequestFor(4), frame);
    EXPECT_EQ(blind.GetDecodeWidth(), 0);
}

TEST_F(VideoInstance, DecodesAFileThatOnlyTheHostCanRead)
{
    const auto movie = WithSound(kX264);
    Expect(movie);
    MemoryHost::Serve(ReadBytes(movie));
    InitializeMPEGEngine({.frames = CachedSuite<QpixSuite>(), .fileIO = &MemoryHost::kTable});
    const auto instance = OpenInstance("/no/such/movie.mp4");
    // The engine is started again without the file functions while the instance is open. The
    // decodes below thus show that the instance keeps reading through the table it was opened
    // with.
    InitializeMPEGEngine({.frames = CachedSuite<QpixSuite>()});
    ASSERT_TRUE(instance->GetHardwareState());
    EXPECT_EQ(MemoryHost::openAccesses, 0);

    Engine& engine = *instance->GetHardwareState()->decoder;
    MapOneToOne(engine);
    // With groups of ten frames, 27 lies in the third group and 3 in the first, so the second
    // decode has to go back in the file.
    EXPECT_TRUE(Decodes(engine, 27));
    EXPECT_TRUE(Decodes(engine, 3));
}

TEST_F(VideoInstance, OpensWithTheHardwareIndexOfTheMediaCache)
{
    Module();
    const auto movie = WithSound(kX264);
    EXPECT_EQ(FindHardwareVideoIndex(movie.u16string()), std::nullopt);

    const std::u16string index = (mScratch / "index").u16string();
    WriteText(index, "");
    const auto media = CachedMedia::Identify(CachedSuite<MediaAcceleratorSuite>(), movie.u16string());
    ASSERT_TRUE(media);
    // Registered by the clip's content key and path. The lookup gave nullopt before this, and
    // gives the index's own path once the file holds text.
    media->suite->registerFile(&media->state, &media->contentKey, index.c_str(), u"msdkvideoindex",
                               media->path.c_str());
    EXPECT_EQ(FindHardwareVideoIndex(movie.u16string()), u"");
    WriteText(index, "frames");
    EXPECT_EQ(FindHardwareVideoIndex(movie.u16string()), index);

    const CapturedDiagnostics diagnostics;
    Host::SetTraceLevel(tovrin::kEngineTrace, 7);
    // The instance is a temporary that closes at the end of this statement, so tracing covers its
    // whole life. A hardware state alone proves little, as clips without an index get one too; the
    // traced call is what shows that the index was used.
    EXPECT_TRUE(OpenInstance(movie)->GetHardwareState());
    Host::SetTraceLevel(tovrin::kEngineTrace, 0);
    EXPECT_THAT(diagnostics.Lines(tovrin::kEngineTrace),
                testing::Contains(testing::HasSubstr("InitFromFileAndIndex( ")));
}

TEST_F(VideoInstance, PlanarFormatsBecomeNV12OnlyInHardwareAndWhenThatIsEnabled)
{
    const auto movie = WithSound(kX264);
    // Opens the movie anew for each format, so a setting or request changed between two calls
    // takes effect whether it is read on opening or later.
    const auto mapped = [&](HostPixelFormat format, const MPEGOpenRequest& request = {}) {
        return MapDecoderPixelFormat(OpenInstance(movie, request)->GetDecodeOptions(), format);
    };
    EXPECT_EQ(mapped("Yv12"_pixels), "Yv12"_pixels);
    // Placed after the first expectation on purpose: that one checks the mapping before the
    // setting is made, the others with it on.
    const ScopedSetting nv12("Pellam.enable_bq_NV12_decode", true);
    EXPECT_EQ(mapped("Yv12"_pixels), "nv13"_pixels);
    EXPECT_EQ(mapped("YviF"_pixels), "nvi0"_pixels);
    EXPECT_EQ(mapped("p010"_pixels), "p010"_pixels);
    EXPECT_EQ(mapped("Yv12"_pixels, {.software = true}), "Yv12"_pixels);
}

TEST_F(VideoInstance, WithoutAHardwareDecoderOnlyHEVCFallsBackByItself)
{
    const auto h264 = WithSound(kX264);
    const auto hevc = WithSound("-c:v libx265");
    EXPECT_TRUE(OpenInstance(hevc)->GetHardwareState());
    EXPECT_FALSE(OpenInstance(h264, {.software = true})->GetHardwareState());
    EXPECT_FALSE(OpenInstance(h264, {.stream = 2})->GetHardwareState());

    // From here no hardware decoder is listed. The HEVC clip then asks for the vendor decoder on
    // opening, while the H.264 clip has neither decoder until FallBackToVendorDecoder() is called.
    Host::GetConfiguration().hardwareDecoders.clear();
    const auto fallen = OpenInstance(hevc);
    EXPECT_TRUE(fallen->NeedsVendorDecoder() && fallen->GetCurrentInfo());
    EXPECT_EQ(fallen->GetDecoderVendor(), CodecVendor::Default);
    EXPECT_EQ(fallen->GetDecoderVendorOrSoftware(), CodecVendor::MainConcept);

    const auto instance = OpenInstance(h264);
    EXPECT_FALSE(instance->GetHardwareState() || instance->NeedsVendorDecoder());
    EXPECT_EQ(instance->FallBackToVendorDecoder(), HostResult::Ok);
    EXPECT_TRUE(instance->NeedsVendorDecoder());
}

TEST_F(VideoInstance, AFarFrameGetsASecondDecoderWhenThatIsAllowed)
{
    const ScopedSetting several("MPEGDisableMultipleOpens", false);
    const auto instance = OpenInstance(WithSound(kX264));
    HWDecState* first = instance->GetHardwareState();
    // Makes 100 the position that distances are measured from. Frame 160 is 60 away and stays with
    // the first decoder; 161 is 61 away and gets a second. The clip has just 30 frames (25 a
    // second for 1.2 seconds), but nothing is decoded here, so the numbers may lie beyond its end.
    instance->FindRecord(100);
    EXPECT_EQ(instance->AcquireHardwareDecoderForFrame(160), first);
    HWDecState* second = instance->AcquireHardwareDecoderForFrame(161);
    EXPECT_TRUE(second != first && second->opened);
    EXPECT_EQ(instance->AcquireHardwareDecoderForFrame(60), second);
    EXPECT_EQ(instance->FindRecord(1), instance->GetCurrentInfo());
    instance->Sleep();
    instance->Wake();

    // Closing the decoders leaves the current record in place, but no decoder is opened again for
    // a later frame.
    instance->CloseHardwareDecoders();
    EXPECT_FALSE(instance->AcquireHardwareDecoderForFrame(5));
    EXPECT_TRUE(instance->GetCurrentInfo());
}

} // namespace
