// What the requests for frames that depend on other frames have in common: a read stage that blocks, and so
// runs on the reader's executor, and a CPU stage that caches every frame which it passes.
#pragma once

#include "FrameCache.h"

#include <Ostrel/DecodeQueue.h>

#include <atomic>

namespace Tarquil {

// The frame that a request is for.
struct RequestedFrame {
    zebcore::utility::Guid identifier{};
    PoolID pool = 0;
    int32_t index = 0;
    FrameFormat format; // never of size 0 x 0
    zebmediatypes::PixelAspectRatio aspect;
    zebcore::utility::Guid colorSpace{};

    Importer::FrameKey KeyOf(int32_t frame, uint32_t kind = Importer::kAnyKind) const
    {
        return {pool, frame, colorSpace, {}, kVideoStream, kind};
    }
    // In its own format, or else in the first of the others that is there: by the keyed look-up, or by
    // the plain one for frames that are the same in every colour space.
    Importer::Frame FindInCache(std::span<const FrameFormat> otherFormats = {}) const;
    Importer::Frame FindPlainInCache(std::span<const FrameFormat> otherFormats = {}) const;
    std::vector<FrameFormat> FormatsToFind(std::span<const FrameFormat> otherFormats) const;
    // A frame of a pass-through format that holds a copy of the bytes; empty when the host makes none.
    Importer::Frame MakeCompressedFrame(std::span<const uint8_t> bytes) const;
};

class GroupDecodeRequest : public Ost::IdentifiedDecodeRequest {
public:
    Status InitiateIO(Completion completion) override;
    Status CancelIO() override;
    void GetIdentifier(zebcore::utility::Guid* identifier) const override
    {
        *identifier = mRequested.identifier;
    }

    // Runs both stages on the calling thread. On success the frame is handed over as well as cached, since a
    // small cache may not keep it for long enough to be looked up.
    Status DecodeNow(Importer::Frame& frame);

    virtual Importer::Frame GetFrameFromCache(int32_t frame) const;
    bool IsFrameInCache(int32_t frame) const { return static_cast<bool>(GetFrameFromCache(frame)); }

protected:
    GroupDecodeRequest(zebcore::threads::ExecutorPtr executor, const RequestedFrame& requested);

    virtual Status ReadFromDisk() = 0;

    bool IsCancelled() const { return mIsCancelled; }
    bool IsSynchronous() const { return mIsSynchronous; }
    // Whether the requested frame is in the cache already, which makes it the result.
    bool FindRequestedFrame();
    // Takes the requested frame, after it has been offered to the cache.
    void SetResult(Importer::Frame frame);

    const RequestedFrame mRequested;

private:
    Status ReadWithoutThrowing();

    const zebcore::threads::ExecutorPtr mExecutor;
    std::atomic<bool> mIsCancelled = false;
    bool mIsSynchronous = false;
    Importer::Frame mResult;
};

} // namespace Tarquil
