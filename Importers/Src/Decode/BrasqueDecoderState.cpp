/*
 * Turns compressed samples into frames with decompressors borrowed from a pool. DecodeFrame fills
 * in a job's defaults, then either copies the sample into a frame or hands the job to a
 * FrameDecode, which borrows, decodes, gives back and converts HDR. A synchronous decode does all
 * this on the caller's thread; an asynchronous one may go on in the handler of a queued loan and
 * then in the decompressor's completion, and leaves its frame in the cache. States and
 * FrameDecodes must be owned by a shared_ptr, since handlers and completions keep them alive
 * through shared_from_this. Concurrent decodes through one state change only its pool and
 * allowance, both under the pool's lock.
 */
#include "BrasqueDecoderState.h"

#include "Diagnostics.h"
#include "FaultGuard.h"
#include "FrameCache.h"
#include "HostDecompressor.h"
#include "PixelDescription.h"
#include "SuiteCache.h"

#include <Brasque/CodecSettings.h>
#include <Brasque/DNx.h>
#include <Lumbra/Convert.h>
#include <Ostrel/ColorSpaces.h>
#include <Ostrel/Environment.h>
#include <Ostrel/PixelFormats.h>
#include <zebcore/Profiling.h>
#include <zebcore/Threads.h>

#include <algorithm>
#include <optional>

namespace Brasque {

namespace {

using Importer::Frame;
namespace tracerecorder = zebcore::debug::tracerecorder;

constexpr int32_t kSetUpBlocks = 60;
constexpr auto kSetUpSink =
    tracerecorder::RegisterBlockProvider("importer.brasque.initdecompressor", nullptr, kSetUpBlocks);
constexpr char kSourceName[] = "BrasqueDecoderState";
// The lines under which the host files a fault in a decompressor, whichever line calls it here.
constexpr int32_t kSynchronousGuardLine = 92;
constexpr int32_t kAsynchronousGuardLine = 127;
constexpr int32_t kDefaultDNxThreads = 4;

// For these the decompressor makes the frame itself, in the GPU's memory.
bool IsMadeOnGPU(HostPixelFormat format)
{
    constexpr std::array kFormats{"@v26"_pixels,
                                  "@y46"_pixels,
                                  "@y47"_pixels,
                                  "@y48"_pixels,
                                  "@y49"_pixels,
                                  Pixels::kProResRawGPU,
                                  Pixels::kProResRawGPUAlternate};
    // Without GPU acceleration these formats are treated like the others, and FrameDecode
    // allocates their frames itself.
    return std::ranges::count(kFormats, format) > 0 && Ost::IsGPUAccelerationAvailable();
}

// What the decompressor is handed with each decode. It points into the settings, which must outlive it.
DecodeInfo DecodeInfoOf(const LifetimeManagedPerFrameSettings& perFrame,
                        const zebcore::utility::Guid& colorSpace)
{
    const std::span<const uint8_t> bytes = perFrame.SettingsBytes();
    DecodeInfo info;
    // An empty span may still have a non-null data pointer, so no settings are always passed as
    // null with size 0.
    info.settings = bytes.empty() ? nullptr : bytes.data();
    info.settingsSize = static_cast<uint32_t>(bytes.size());
    info.frameMetadata = perFrame.frameMetadata.get();
    info.flag = perFrame.flag ? 1 : 0;
    info.colorSpace = colorSpace;
    return info;
}

// This choice is separate from that of the parameters below: H.264 gets this vendor but default
// parameters, while IMX gets the MainConcept intra parameters with the default vendor.
CodecVendor VendorOf(CodecType codec)
{
    const bool isMPEG4Family = codec == kCodecAVCIntra || codec == kCodecH264 || codec == kCodecHEVCIntra;
    return isMPEG4Family ? CodecVendor::MainConcept : CodecVendor::Default;
}

// The parameters come from the clip's settings alone, because set-up happens before the
// decompressor sees a job. A DNx job that asks for another pixel format therefore still runs with
// the parameters for the clip's own.
CodecParams MakeCodecParams(const DecoderStateSettings& settings)
{
    const CodecType codec = settings.codecType;
    if (codec == kCodecAVCIntra || codec == kCodecHEVCIntra || codec == kCodecIMX)
        return MakeMainConceptIntraCodecParams(settings.poolID);
    if (codec != kCodecDNx) return {};

    const bool hasLegacyAlpha = settings.properties.Get<bool>(Property::kDNxLegacyAlpha).value_or(false);
    return MakeDNxHDCodecParams(
        settings.format.pixelFormat, settings.codecValue,
        Importer::GetDebugDatabaseInt("Brasque.DNxDecodeThreadsPerInstance", kDefaultDNxThreads),
        hasLegacyAlpha ? DNxAlphaType::Legacy : DNxAlphaType::None);
}

// A decompressor whose set-up failed says so in each of its decodes.
void ConfigureDecompressor(const DecoderStateSettings& settings, DecompressorBase& decompressor)
{
    const Importer::ScopedTraceBlock block(kSetUpSink, "InitializeDecompressor",
                                           static_cast<uint32_t>(settings.codecType));
    // A decompressor that needs a context when the clip has none is still set up, just without it.
    if (decompressor.NeedsCodecContext() && settings.codecContext)
        decompressor.SetCodecContext(settings.codecContext);
    decompressor.BeginDecompression(settings.format, MakeCodecParams(settings), settings.properties);
}

DecompressorPtr MakeDecompressorForCodec(CodecType codec)
{
    return Importer::MakeHostDecompressor(codec, VendorOf(codec));
}

// An exception must not cost a limited pool its instance, for which later decodes would wait in vain.
bool RunsThrough(const auto& setUp)
try {
    setUp();
    return true;
} catch (const std::exception& exception) {
    zebcore::logging::LogException(exception, kSourceName);
    return false;
}

// Folds both ways of failing into one code: an error the call returns is passed on, and a call
// that the guard had to stop counts as Fault, whatever it had stored before.
CodecErrorType CallGuarded(const Importer::GuardSite& site, const auto& call)
{
    CodecErrorType result = CodecErrorType::Fault;
    return Importer::RunGuarded(site, [&] { result = call(); }) ? result : CodecErrorType::Fault;
}

// Gives the decompressor back when it goes, at the latest.
class TemporaryDecoderBorrower {
public:
    explicit TemporaryDecoderBorrower(DecoderStatePtr state) : mState(std::move(state)) {}
    ~TemporaryDecoderBorrower() { GiveBack(); }
    TemporaryDecoderBorrower(const TemporaryDecoderBorrower&) = delete;
    TemporaryDecoderBorrower& operator=(const TemporaryDecoderBorrower&) = delete;

    const DecoderState& State() const { return *mState; }
    DecompressorBase* Decompressor() const { return mLoan.decompressor.get(); }
    bool WasWithdrawn() const { return mLoan.outcome == DecoderLoan::Outcome::Withdrawn; }

    // Expects to hold no decompressor yet, since overwriting a loan would not return the old one
    // to the pool. Run and its handler see to that by taking one loan per decode.
    void Take(DecoderLoan loan) { mLoan = std::move(loan); }
    void GiveBack()
    {
        // Moving the pointer out leaves it null, so the destructor's call after an early GiveBack
        // does nothing and no decompressor is returned twice.
        if (mLoan.decompressor) mState->ReturnDecoder(std::move(mLoan.decompressor));
    }

private:
    DecoderStatePtr mState;
    DecoderLoan mLoan;
};

// The key holds neither size nor pixel format: two decodes of one frame that differ only in those
// share a key.
bool CacheFrame(PoolID pool, const DecodeJob& job, const Frame& frame)
{
    return Importer::FrameCache::Add({pool, job.frameIndex, job.colorSpace, job.perFrame.SettingsBytes()},
                                     frame);
}

class PrivateDecoderState final : public DecoderState {
public:
    // The allowance belongs to the state even when the pool is shared. Two clips with a limit of 2
    // can thus add up to four decompressors to one shared pool.
    PrivateDecoderState(const DecoderStateParams& params, PoolID poolID)
        : mSettings{params, poolID},
          mAllowance{params.instanceLimit},
          mPool(params.usesSharedPool ? GetSharedDecoderPool(params.codecType)
                                      : std::make_shared<BrasqueDecoderPool>())
    {
        if (params.codecType == kCodecDNx)
            mSettings.compressedFrameSize = GetCompressedFrameSizeFromCompressionID(
                params.codecValue, params.format.width, params.format.height);
    }

    DecodeResult DecodeFrame(const DecodeJob& asked, DecodeMode mode, TicketSlot* ticket) override
    {
        // Works on a copy so that the defaults can be filled in. The cache key, the frame and the
        // decompressor's info then all see the same resolved colour space, and a job that names
        // none shares its key with one that names Rec. 709.
        DecodeJob job = asked;
        if (job.format.pixelFormat == Pixels::kInvalid) job.format.pixelFormat = mSettings.format.pixelFormat;
        if (job.colorSpace.IsEmpty()) job.colorSpace = Ost::ColorSpaces::OR709VmxSDKColorSpaceID();
        if (job.copyOnly) return CopySample(job);
        return Decode(std::move(job), mode, ticket);
    }

    bool DecodeFrameAndRelease(const DecodeJob& job) override
    {
        // True means that the decode was started or queued, not that its picture came out; only
        // for a copied sample is the frame finished by then. Without a ticket, a queued decode
        // cannot be withdrawn.
        return DecodeFrame(job, DecodeMode::Asynchronous, nullptr).succeeded;
    }

    zebcore::utility::Guid GetUniqueID() const override { return mUniqueID; }
    PoolID GetPoolID() const override { return mSettings.poolID; }
    const DecoderStateSettings& GetSettings() const override { return mSettings; }
    bool CancelWaitingDecode(const TicketSlot& ticket) override { return mPool->Withdraw(ticket); }

    bool IsValid() const override
    {
        if (mSettings.poolID == 0 || mSettings.format.width <= 0 || mSettings.format.height <= 0)
            return false;
        return mSettings.codecType != kCodecDNx || GetIsValidCompressionID(mSettings.codecValue);
    }

    DecoderLoan BorrowDecoder(TicketSlot* ticket) override
    {
        return Settle(mPool->Borrow(mAllowance, ticket));
    }

    // A decode that would wait for a decompressor is queued instead, and `whenLent` gets its loan later on a
    // processor thread, so that no thread is kept from other work meanwhile. A withdrawal is answered at
    // once.
    DecoderLoan BorrowOrQueue(TicketSlot* ticket, std::function<void(DecoderLoan)> whenLent)
    {
        // The captured state keeps the allowance alive, whose address the pool's queue holds until
        // the answer comes.
        const auto settle = [self = std::static_pointer_cast<PrivateDecoderState>(shared_from_this()),
                             whenLent = std::move(whenLent)](DecoderLoan loan) {
            if (loan.outcome != DecoderLoan::Outcome::Lent && loan.outcome != DecoderLoan::Outcome::MakeOne)
                return whenLent(std::move(loan));
            // The pool calls this on the thread that returned a decompressor or gave up making
            // one. Posting keeps the set-up and decode of this frame off that thread.
            zebcore::threads::GetCPUBoundExecutor()->Post(
                [self, whenLent, loan] { whenLent(self->Settle(loan)); });
        };
        DecoderLoan loan = mPool->BorrowOrQueue(mAllowance, ticket, settle);
        // An answer that is there at once is settled on the calling thread and returned, and
        // `whenLent` is then never called. The caller must handle both ways.
        return loan.outcome == DecoderLoan::Outcome::Queued ? loan : Settle(std::move(loan));
    }

    void ReturnDecoder(DecompressorPtr decompressor) override { mPool->Return(std::move(decompressor)); }

private:
    DecodeResult Decode(DecodeJob job, DecodeMode mode, TicketSlot* ticket);

    // Turns the pool's answer into one a decode can use. Withdrawn and Unavailable pass through
    // unchanged, as does a decompressor from a private pool, which was set up for this state when
    // it was made.
    DecoderLoan Settle(DecoderLoan loan)
    {
        if (loan.outcome == DecoderLoan::Outcome::MakeOne) return MakeLoan();

        // One from a shared pool may have served another clip last.
        if (!loan.decompressor || !mSettings.usesSharedPool ||
            RunsThrough([&] { ConfigureDecompressor(mSettings, *loan.decompressor); }))
            return loan;
        // It still exists and still counts against the allowance of whoever made it, so it goes
        // back for the next borrower, who sets it up anew. This borrower gets Unavailable.
        ReturnDecoder(std::move(loan.decompressor));
        return {};
    }

    // Runs outside the pool's lock, as making and setting up may take long. The pool has counted
    // the new instance already, so each failure, whether an exception or a null result, must reach
    // GiveUpMaking, or a limited state would lose that place for good.
    DecoderLoan MakeLoan()
    {
        DecompressorPtr made;
        const auto make = [&] {
            made = MakeDecompressorForCodec(mSettings.codecType);
            if (made) ConfigureDecompressor(mSettings, *made);
        };
        if (RunsThrough(make) && made) return {DecoderLoan::Outcome::Lent, std::move(made)};
        mPool->GiveUpMaking(mAllowance);
        return {};
    }

    DecodeResult CopySample(const DecodeJob& job) const
    {
        const auto bytes = job.sample.bytes;
        // A pass-through format gets a buffer of exactly the sample's size; for the others the
        // size follows from the format.
        Frame frame =
            Importer::PixelDescription::IsPassThrough(Ost::SDKToKlsPixelFormat(job.format.pixelFormat))
                ? Frame::CreateCustom(job.format, mSettings.aspect, bytes.size(), job.colorSpace)
                : Frame::CreatePlenar(job.format, mSettings.aspect,
                                      Ost::VmxSDKColorSpaceIDtoZEBColorSpace(job.colorSpace));
        // A frame too small for the whole sample fails the job instead of yielding a truncated
        // picture.
        if (!frame || Lmb_CopyMemory(bytes, frame.Bytes(BufferAccess::Write)) < bytes.size()) return {};
        CacheFrame(mSettings.poolID, job, frame);
        return {true, std::move(frame)};
    }

    const zebcore::utility::Guid mUniqueID = zebcore::utility::Guid::CreateUnique();
    DecoderStateSettings mSettings;
    // Its address also identifies this state among the pool's waiters, so it must stay put while a
    // decode waits.
    InstanceAllowance mAllowance;
    DecoderPoolPtr mPool;
};

// One frame's way through a decompressor. It owns all that the decompressor reads and writes, so an
// asynchronous decode may outlive its request and its clip.
class FrameDecode : public std::enable_shared_from_this<FrameDecode> {
public:
    FrameDecode(std::shared_ptr<PrivateDecoderState> state, DecodeJob job)
        : mState(std::move(state)), mBorrower(mState), mJob(std::move(job))
    {}

    // A synchronous decode blocks here until it is answered or times out. An asynchronous one goes
    // on at once if it can, else from the handler, which holds the only lasting reference to this
    // object while it is queued.
    DecodeResult Run(DecodeMode mode, TicketSlot* ticket)
    {
        if (mode == DecodeMode::Synchronous) {
            mBorrower.Take(mState->BorrowDecoder(ticket));
            return Continue(mode);
        }
        DecoderLoan loan = mState->BorrowOrQueue(ticket, [self = shared_from_this()](DecoderLoan lent) {
            self->mBorrower.Take(std::move(lent));
            self->Continue(DecodeMode::Asynchronous);
        });
        // The handler may already be running on another thread, so a queued decode must not touch
        // its members from here on.
        if (loan.outcome == DecoderLoan::Outcome::Queued) return {true};
        mBorrower.Take(std::move(loan));
        return Continue(DecodeMode::Asynchronous);
    }

private:
    DecodeResult Continue(DecodeMode mode)
    {
        // A withdrawn decode was given up on purpose, so it counts as a success and reports no
        // failure.
        if (mBorrower.WasWithdrawn()) return {true};
        if (!mBorrower.Decompressor()) {
            // A synchronous caller sees the failure in the result, but nobody reads the result of
            // a decode that continues from the queue.
            if (mode == DecodeMode::Asynchronous) ReportFailure();
            return {};
        }
        if (!mIsMadeOnGPU) {
            mFrame = Frame::CreatePlenar(mJob.format, Settings().aspect,
                                         Ost::VmxSDKColorSpaceIDtoZEBColorSpace(mJob.colorSpace));
            if (!mFrame) return {};
        }
        // Started only now, so the traced time leaves out the wait in line and the decompressor's
        // set-up.
        if (Importer::GetDebugDatabaseBool("Brasque.EnableTimer", false)) mTimer.emplace();
        return mode == DecodeMode::Asynchronous ? Start() : DecodeNow();
    }

    const DecoderStateSettings& Settings() const { return mBorrower.State().GetSettings(); }

    DecodeResult DecodeNow()
    {
        // The decompressor gets a reference to this local. For a frame made on the GPU it goes in
        // empty and Finish wraps what comes back; otherwise Finish keeps mFrame, whose memory was
        // decoded into.
        Qpix frame = mFrame.Get();
        const CodecErrorType result = DecompressPixelsGuarded(frame);
        if (!Finish(result, frame)) return {};
        if (mIsMadeOnGPU) CacheFrame(Settings().poolID, mJob, mFrame);
        return {true, std::move(mFrame)};
    }

    DecodeResult Start()
    {
        const CodecErrorType result =
            DecompressPixelsGuardedAsync([self = shared_from_this()](CodecErrorType error, Qpix frame) {
                self->OnDecodeComplete(error, frame);
            });
        // A call that fails may never run its completion, so the decode is ended here. If the
        // completion did run, the flag in OnDecodeComplete turns this into a no-op.
        if (result != CodecErrorType::None) OnDecodeComplete(result, nullptr);
        return {result == CodecErrorType::None};
    }

    CodecErrorType DecompressPixelsGuarded(Qpix& frame)
    {
        return CallGuarded({kSourceName, kSynchronousGuardLine, "Brasque::DecompressPixelsGuarded"}, [&] {
            return mBorrower.Decompressor()->DecompressPixels(mJob.sample, mJob.format, frame, mInfo);
        });
    }

    CodecErrorType DecompressPixelsGuardedAsync(const DecompressorBase::Completion& completion)
    {
        // The completion may let go of the job's sample while the call still refers to it.
        const CompressedSample sample = mJob.sample;
        return CallGuarded({kSourceName, kAsynchronousGuardLine, "Brasque::DecompressPixelsGuardedAsync"},
                           [&] {
                               return mBorrower.Decompressor()->DecompressPixelsAsync(
                                   completion, sample, mJob.format, mFrame.Get(), mInfo);
                           });
    }

    void OnDecodeComplete(CodecErrorType result, Qpix frame)
    {
        // A call that faulted may have run its completion already.
        if (mHasCompleted.test_and_set()) return;
        // Nobody but the cache receives an asynchronous frame, so one that the cache refuses is
        // reported as failed too.
        if (!Finish(result, frame) || !CacheFrame(Settings().poolID, mJob, mFrame)) ReportFailure();
        // Whoever still holds the completion holds this object as well, so the large buffers are
        // let go now. The per-frame settings stay, because mInfo points into them.
        mFrame = {};
        mJob.sample = {};
    }

    // Whether there is a finished picture.
    bool Finish(CodecErrorType result, Qpix frame)
    {
        // Comes before the HDR conversion, so that a waiting decode can have the decompressor
        // while this thread still works on the pixels.
        mBorrower.GiveBack();
        if (mIsMadeOnGPU) mFrame = Frame(frame);
        if (mTimer) TraceDuration();
        if (result != CodecErrorType::None || !mFrame) return false;
        // Clips without an HDR transfer pass as well, since the conversion returns true for a
        // transfer it has no entry for.
        return mJob.skipHdrConversion || mIsMadeOnGPU || ConvertHdrToRec709(mFrame, Settings().hdrTransfer);
    }

    void TraceDuration() const
    {
        IMPORTER_TRACE(kSourceName, 1, "Decode Time: ", mTimer->ElapsedMilliseconds(),
                       " ms, decode dimensions: ", mJob.format.width, " x ", mJob.format.height,
                       ", pixel format: ", mJob.format.pixelFormat);
    }

    void ReportFailure() const
    {
        const zebmediatypes::TickTime time(mJob.frameIndex, Importer::FrameRateOf(Settings().ticksPerFrame));
        Importer::ReportFrameFailure(Settings().poolID, time.Ticks(), mJob.format,
                                     mJob.perFrame.SettingsBytes());
    }

    const std::shared_ptr<PrivateDecoderState> mState;
    TemporaryDecoderBorrower mBorrower;
    DecodeJob mJob;
    // Must be declared after mJob, from which it is initialised and into whose settings it points.
    const DecodeInfo mInfo = DecodeInfoOf(mJob.perFrame, mJob.colorSpace);
    // Asked once, so that Continue and Finish agree on who makes the frame.
    const bool mIsMadeOnGPU = IsMadeOnGPU(mJob.format.pixelFormat);
    Frame mFrame;
    std::optional<zebcore::utility::Timer> mTimer;
    std::atomic_flag mHasCompleted;
};

DecodeResult PrivateDecoderState::Decode(DecodeJob job, DecodeMode mode, TicketSlot* ticket)
{
    const auto self = std::static_pointer_cast<PrivateDecoderState>(shared_from_this());
    // The temporary pointer keeps a synchronous decode alive until Run returns; an asynchronous
    // one lives on in its handler or completion.
    return std::make_shared<FrameDecode>(self, std::move(job))->Run(mode, ticket);
}

} // namespace

DecoderStatePtr CreateDecoderState(const DecoderStateParams& params, PoolID poolID)
{
    // Built before it is checked, because IsValid reads the finished settings.
    auto state = std::make_shared<PrivateDecoderState>(params, poolID);
    return state->IsValid() ? state : nullptr;
}

} // namespace Brasque
