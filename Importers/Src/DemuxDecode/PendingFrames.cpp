/*
 * Tracks each frame from Add until it completes, is withdrawn or is abandoned. Completions arrive
 * through OnFrameDecompressed, which caches intermediate frames, notes failures and erases the
 * entry. mLock guards the collections, the timer and the failure, but waiting on mIdleGate is done
 * without it, or no completion could get in to open the gate.
 */
#include "PendingFrames.h"

#include "RecursiveLock.h"

#include <algorithm>
#include <utility>

namespace tovrin {

void PendingFrames::SetPostProcessor(FramePostProcessor postProcessor)
{
    const Importer::RecursiveLock lock(mLock);
    mFramePostProcessor = std::move(postProcessor);
}

void PendingFrames::BeginGroup()
{
    const Importer::RecursiveLock lock(mLock);
    // With frames in flight the timer already runs from the last completion. Restarting it only
    // when idle keeps the pause out of the next frame's decode time.
    if (mPendingFrames.empty()) mDecodeTimer = {};
}

void PendingFrames::Add(PendingFrameInfo info)
{
    const Importer::RecursiveLock lock(mLock);
    // Taken before info is moved from in the next statement.
    Pln::PlenarPtr key = Pln::GetPlenarFromQpix(info.frame.Get());
    mPendingFrames.emplace(std::move(key), std::move(info));
    mIdleGate.Close();
}

void PendingFrames::Withdraw(Qpix frame)
{
    const Importer::RecursiveLock lock(mLock);
    // By address, since a frame that completed all the same is gone.
    const auto entry =
        std::ranges::find(mPendingFrames, frame, [](const auto& each) { return each.second.frame.Get(); });
    if (entry != mPendingFrames.end()) Erase(entry);
}

void PendingFrames::OnFrameDecompressed(Brasque::CodecErrorType status, Qpix frame, DecoderKind kind)
{
    const Importer::RecursiveLock lock(mLock);
    // Measures the gap since the last completion: frames that complete 10 and 14 ms after the
    // group began count as 10 and 4.
    Statistics()->Of(kind).decodeTime.Add(mDecodeTimer.ElapsedMilliseconds());
    const Pln::PlenarPtr key = Pln::GetPlenarFromQpix(frame);
    // Looked up first: if a buffer was abandoned and then added again, its first completion
    // settles the abandoned entry and the next one the pending entry.
    const auto abandoned = std::ranges::find(mAbandonedFrames, key, &Frames::value_type::first);
    if (abandoned != mAbandonedFrames.end()) {
        mAbandonedFrames.erase(abandoned);
    } else if (const auto entry = mPendingFrames.find(key); entry != mPendingFrames.end()) {
        const PendingFrameInfo& info = entry->second;
        // The enumerators rise in gravity, so max never lets an intermediate's failure replace
        // that of a caller's frame.
        if (status != Brasque::CodecErrorType::None)
            mFailure =
                std::max(mFailure, info.isIntermediate ? Failure::OfIntermediate : Failure::OfCallersFrame);
        else if (info.isIntermediate)
            Cache(info);
        // Comes after Cache, since info refers into the entry, and since a waiter released by the
        // gate may then count on the caching having been tried.
        Erase(entry);
    }
    mDecodeTimer = {};
}

// Nothing may be thrown into the decompressor.
void PendingFrames::Cache(const PendingFrameInfo& info) const
try {
    // One picture can stand for several frame numbers: first number 10 and count 3 put the same
    // buffer under 10, 11 and 12.
    for (int32_t i = 0; i < info.frameCount; ++i) {
        if (info.postProcessFlag && mFramePostProcessor)
            mFramePostProcessor(info.frame, *info.postProcessFlag);
        info.cache.AddFrameToCache(info.firstFrameNumber + i, info.frame);
        Statistics()->encached += 1;
    }
} catch (...) {
    LogException();
}

void PendingFrames::Erase(Frames::iterator entry)
{
    mPendingFrames.erase(entry);
    if (mPendingFrames.empty()) mIdleGate.Open();
}

// With 8 frames pending, a wait that leaves 6 earns another; if 6 are still there after that, it
// answers false. Frames added meanwhile count against progress.
bool PendingFrames::WaitWhileCompleting(std::chrono::nanoseconds patience)
{
    for (size_t before = Count();;) {
        if (WaitUntilIdle(patience)) return true;
        const size_t now = Count();
        if (now >= before) return false;
        before = now;
    }
}

// Opening the gate releases waiters although the decompressor may still be busy: idle means only
// that nothing is pending.
void PendingFrames::Abandon()
{
    const Importer::RecursiveLock lock(mLock);
    for (auto& entry : mPendingFrames)
        mAbandonedFrames.emplace_back(entry.first, std::move(entry.second));
    mPendingFrames.clear();
    mIdleGate.Open();
}

bool PendingFrames::IsFramePending(DisplayIndex display, const FrameFormat& format) const
{
    const Importer::RecursiveLock lock(mLock);
    return std::ranges::any_of(mPendingFrames, [&](const auto& entry) {
        const PendingFrameInfo& info = entry.second;
        return info.isIntermediate && info.display == display && info.format.width == format.width &&
               info.format.height == format.height;
    });
}

size_t PendingFrames::Count() const
{
    const Importer::RecursiveLock lock(mLock);
    return mPendingFrames.size();
}

PendingFrames::Failure PendingFrames::GetFailure() const
{
    const Importer::RecursiveLock lock(mLock);
    return mFailure;
}

bool PendingFrames::ForgetFailure()
{
    // Reading and resetting under one lock keeps a failure that arrives in between from being
    // lost.
    const Importer::RecursiveLock lock(mLock);
    return std::exchange(mFailure, Failure::None) != Failure::None;
}

} // namespace tovrin
