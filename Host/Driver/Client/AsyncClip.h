// A clip's asynchronous importer object. Its frames arrive in the frame cache. It may outlive the closing
// of its clip, though not the Clip object.
#pragma once

#include "Clip.h"
#include "HostReports.h"

#include <set>

namespace Client {

class AsyncClip {
public:
    explicit AsyncClip(const Clip& clip);
    ~AsyncClip();
    AsyncClip(const AsyncClip&) = delete;
    AsyncClip& operator=(const AsyncClip&) = delete;

    HostResult Call(AsyncSelector selector, void* record) const;
    void* Object() const { return mObject; }

    HostResult Initiate(const FrameRequest& request) const;
    HostResult Cancel(const FrameRequest& request) const { return Send(AsyncSelector::Cancel, request); }
    HostResult Stop() const { return Call(AsyncSelector::Stop, mObject); }

    // The frame if it is in the cache now.
    Pln::PlenarPtr Find(const FrameRequest& request) const;
    // The frame as soon as it is there; null once the importer has reported its failure, or the host has no
    // work left that could bring it.
    Pln::PlenarPtr Await(const FrameRequest& request) const;

private:
    HostResult Send(AsyncSelector selector, const FrameRequest& request) const;
    void NoteFailure(const Host::FrameFailure& failure);
    bool HasFailed(int64_t frameTime) const;

    const Clip& mClip;
    AsyncEntryFunction* mEntry = nullptr;
    void* mObject = nullptr;

    mutable std::mutex mMutex;
    mutable std::set<int64_t> mFailedTimes; // since each was last asked for
    Host::Broadcast<Host::FrameFailure>::Listener mFailures;
};

} // namespace Client
