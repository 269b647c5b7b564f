/*
 * Provides the fixture that the engine tests share and a decompressor whose work a test can delay
 * or refuse. LateDecoding registers that decompressor for a codec and vendor, so it has to exist
 * before an engine asks for one. The fixture installs the frame suites, opens engines and builds
 * requests whose results are compared with ffmpeg's frames in mExpected. Pool and format are kept
 * in the fixture, and lookups use their current values.
 */
#include "EngineTest.h"

#include "EngineSuites.h"

#include "HostSuites.h"
#include "SuiteCache.h"

namespace Testing {

using Brasque::CodecErrorType;

namespace {

class LateDecompressor final : public Brasque::DecompressorBase {
public:
    // Shares ownership of gate and refusal, so both stay valid if the decompressor outlives the
    // LateDecoding that made it.
    LateDecompressor(Brasque::CodecType codec, const LateDecoding& control)
        : mGate(control.gate), mRefusal(control.refusal)
    {
        Brasque::CodecFactory::MakeDecompressor(codec, mSoftware, Brasque::CodecVendor::MainConcept);
    }
    // Posted work uses this object, so the thread has to stop before the members are destroyed.
    ~LateDecompressor() override { mThread->Stop(); }

    CodecErrorType BeginDecompression(const FrameFormat& format, const Brasque::CodecParams& params,
                                      const zebcore::proplist::PropList& properties) override
    {
        return mSoftware->BeginDecompression(format, params, properties);
    }
    CodecErrorType DecompressPixels(const Brasque::CompressedSample&, const FrameFormat&, Qpix&,
                                    const Brasque::DecodeInfo&) override
    {
        return CodecErrorType::Unsupported;
    }
    CodecErrorType DecompressPixelsAsync(const Completion& completion,
                                         const Brasque::CompressedSample& sample, const FrameFormat& format,
                                         Qpix frame, const Brasque::DecodeInfo&) override
    {
        // Decided on the caller's thread before anything is posted, so a refused sample never gets
        // a completion.
        if (mRefusal->Strikes()) return CodecErrorType::OutOfMemory;
        // Captured by value, as the caller's references may be gone by the time the gate opens.
        // Waiting blocks the only worker, which holds back later samples too and keeps them in
        // order.
        mThread->Post([=, this] {
            mGate->Wait();
            mSoftware->DecompressPixelsAsync(completion, sample, format, frame, {});
        });
        return CodecErrorType::None;
    }
    void Flush() override
    {
        // Posted to the same thread, so the flush comes after the samples queued before it and
        // returns without waiting for the gate.
        mThread->Post([this] { mSoftware->Flush(); });
    }

private:
    std::shared_ptr<zebcore::threads::Gate> mGate;
    std::shared_ptr<Host::FaultCountdown> mRefusal;
    Brasque::DecompressorPtr mSoftware;
    zebcore::threads::ExecutorPtr mThread = CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), 1);
};

} // namespace

std::filesystem::path H264Clip()
{
    return GeneratedClip("engine-h264.mp4", kPattern + kX264);
}

LateDecoding::LateDecoding(Brasque::CodecType codec, Brasque::CodecVendor vendor)
    : mCodec(codec), mVendor(vendor)
{
    // The factory refers to this object, which is why the destructor has to replace it with an
    // empty one.
    RegisterDecompressor(codec, vendor, [this] { return std::make_shared<LateDecompressor>(mCodec, *this); });
}

LateDecoding::~LateDecoding()
{
    RegisterDecompressor(mCodec, mVendor, {});
}

EngineTest::EngineTest()
{
    using Importer::CachedSuite;
    // Set first, because the other suites are acquired through the basic suite.
    Importer::SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
    tovrin::ResetDecodeStatistics();
    // As the opener of an instance does.
    tovrin::InstallEngineFrameSuites({.frames = CachedSuite<QpixSuite>(),
                                      .cache = CachedSuite<QpixCacheSuite>(),
                                      .creator = CachedSuite<QpixCreator2Suite>()});
}

EngineTest::~EngineTest()
{
    tovrin::InstallEngineFrameSuites({});
}

std::shared_ptr<Engine> EngineTest::OpenEngine(const std::filesystem::path& movie,
                                               Brasque::CodecVendor vendor)
{
    // A new pool for each engine hides frames cached by earlier ones. Requests and lookups made
    // afterwards use this pool, even when they concern an engine opened before.
    ++mPool;
    auto engine = Engine::Create();
    engine->SetDecoderVendor(vendor);
    MapOneToOne(*engine);
    EXPECT_EQ(engine->InitFromFile(mOptions, movie.u16string(), nullptr), VideoStatus::Ok);
    return engine;
}

void EngineTest::MapOneToOne(Engine& engine)
{
    // Leaves the output number as it is and asks for one output, so each picture is stored under
    // its own number.
    engine.SetFrameMapper([](auto&&...) { return 1; });
}

void EngineTest::Expect(const std::filesystem::path& movie, const std::string& pixelFormat)
{
    // Passthrough keeps ffmpeg from repeating or dropping frames to even out the timing, so frame
    // n starts at n times the frame size.
    mExpected = FfmpegOutput(movie, "-fps_mode passthrough -f rawvideo -pix_fmt " + pixelFormat);
}

tovrin::FrameRequest EngineTest::RequestFor(uint32_t frame, bool noWait) const
{
    return {.display = DisplayIndex(frame), .frameNumber = frame, .cache = {.pool = mPool}, .noWait = noWait};
}

VideoStatus EngineTest::Queue(Engine& engine, uint32_t frame)
{
    // The frame only serves as a model for the format. The picture has to be fetched with Cached,
    // and a failed decode may show only in the answer to a later request.
    Importer::Frame model = NewFrame();
    return engine.DecodeFrame(RequestFor(frame, true), model);
}

::testing::AssertionResult EngineTest::IsFrame(const Importer::Frame& frame, uint32_t index) const
{
    const std::span<const uint8_t> bytes = frame.Bytes();
    // The size check comes first, so a number past ffmpeg's last frame fails instead of reading
    // beyond the buffer. Of 30 frames, 29 is the last to pass it.
    if (frame && (index + 1) * bytes.size() <= mExpected.size() &&
        std::equal(bytes.begin(), bytes.end(), mExpected.begin() + index * bytes.size()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << index << (frame ? " differs" : " is missing");
}

::testing::AssertionResult EngineTest::Decodes(Engine& engine, uint32_t index)
{
    Importer::Frame frame = NewFrame();
    const VideoStatus status = engine.DecodeFrame(RequestFor(index), frame);
    if (status == VideoStatus::Ok) return IsFrame(frame, index);
    return ::testing::AssertionFailure() << "frame " << index << " answers " << static_cast<int>(status);
}

Importer::Frame EngineTest::Cached(uint32_t index) const
{
    // Searches by mFormat as well, so a test that changes the format no longer finds frames stored
    // in the old one.
    return RequestFor(index).cache.FindFrameInCache(index, mFormat);
}

} // namespace Testing
