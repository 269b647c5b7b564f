// Reads a clip's frames in a given order, as a player would: one by one, or with requests running ahead.
#pragma once

#include "AsyncClip.h"
#include "FrameOrder.h"
#include "HostFrameCache.h"

namespace Client {

enum class Delivery { Synchronous, Asynchronous };

struct DeliveredFrame {
    int32_t index = 0;
    Pln::PlenarPtr frame;
};

class FrameReader {
public:
    // A clip that delivers only synchronously, such as a still image, is read that way in either case.
    FrameReader(const Clip& clip, FrameOrder order, Delivery delivery, const FrameFormat& format = {});

    // Nothing after the last frame. Throws for one that can't be read; the next call goes on behind it.
    std::optional<DeliveredFrame> Next();
    // How many requests ended without their frame, which was then asked for synchronously.
    int64_t Fallbacks() const { return mFallbacks; }

private:
    struct Pending {
        Pending(PoolID pool, const FrameRequest& wanted);

        FrameRequest request;
        Host::FrameCache::Claim claim;
        bool isRefused = false; // by the importer, so that it will bring no frame
    };

    void RequestAhead();
    Pln::PlenarPtr Collect(Pending& pending);

    const Clip& mClip;
    FrameOrder mOrder;
    FrameFormat mFormat;
    std::optional<AsyncClip> mAsync;
    size_t mWindow = 1;
    std::list<Pending> mPending;
    std::optional<int32_t> mLastRequested;
    int64_t mFallbacks = 0;
};

} // namespace Client
