// The frames that are in the decompressor, and what becomes of each when it completes. This is all of an
// engine that the decompressor's threads reach.
#pragma once

#include "DecodeStatistics.h"
#include "FrameRequest.h"

#include <Plenar/Plenar.h>
#include <zebcore/Profiling.h>
#include <zebcore/Threads.h>

#include <list>
#include <map>

namespace tovrin {

struct PendingFrameInfo {
    // A reference of its own, so that a caller who gives up waiting may dispose of the buffer.
    Importer::Frame frame;
    FrameFormat format;
    DisplayIndex display;
    bool isIntermediate = false; // the engine's own buffer, which goes into the cache
    uint32_t firstFrameNumber = 0;
    int32_t frameCount = 0;
    CachePlace cache;
    std::optional<bool> postProcessFlag; // nothing when the frame isn't to be post-processed
};

class PendingFrames {
public:
    static constexpr std::chrono::seconds kPatience{5};

    // Since the last ForgetFailure.
    enum class Failure { None, OfIntermediate, OfCallersFrame };

    PendingFrames() { mIdleGate.Open(); }

    void SetPostProcessor(FramePostProcessor postProcessor);

    void BeginGroup();
    // Before the frame reaches the decompressor.
    void Add(PendingFrameInfo info);
    // For a frame that the decompressor refused.
    void Withdraw(Qpix frame);
    void OnFrameDecompressed(Brasque::CodecErrorType status, Qpix frame, DecoderKind kind);

    // Whether the picture is on its way into the cache in that size.
    bool IsFramePending(DisplayIndex display, const FrameFormat& format) const;
    size_t Count() const;
    bool WaitUntilIdle(std::chrono::nanoseconds timeout = kPatience) { return mIdleGate.Wait(timeout); }
    // Waits for as long as frames go on completing, and gives up once none has for that long.
    bool WaitWhileCompleting(std::chrono::nanoseconds patience);
    // Gives up on the frames in flight: their completions only let go of them.
    void Abandon();

    Failure GetFailure() const;
    // Answers whether there was one.
    bool ForgetFailure();

private:
    using Frames = std::map<Pln::PlenarPtr, PendingFrameInfo>;

    void Cache(const PendingFrameInfo& info) const;
    void Erase(Frames::iterator entry);

    mutable zebcore::threads::RecursiveMutex mLock;
    Frames mPendingFrames;
    std::list<Frames::value_type> mAbandonedFrames; // kept for the decompressor, which may write to them
    zebcore::threads::Gate mIdleGate;               // open while there are none
    zebcore::utility::Timer mDecodeTimer;
    FramePostProcessor mFramePostProcessor;
    Failure mFailure = Failure::None;
};

} // namespace tovrin
