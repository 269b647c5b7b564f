// A clip's asynchronous importer object. Its frames arrive in the frame cache. It may outlive the closing
// of its clip, though not the Clip object.
#pragma once

#include "Clip.h"

namespace Client {

class AsyncClip {
public:
    explicit AsyncClip(const Clip& clip);
    ~AsyncClip();
    AsyncClip(const AsyncClip&) = delete;
    AsyncClip& operator=(const AsyncClip&) = delete;

    HostResult Call(AsyncSelector selector, void* record) const;
    void* Object() const { return mObject; }

    HostResult Initiate(const FrameRequest& request) const { return Send(AsyncSelector::Initiate, request); }
    HostResult Cancel(const FrameRequest& request) const { return Send(AsyncSelector::Cancel, request); }
    HostResult Stop() const { return Call(AsyncSelector::Stop, mObject); }

    // The frame if it is in the cache now.
    Pln::PlenarPtr Find(const FrameRequest& request) const;
    // The frame as soon as it is there; null once the host has no work left that could bring it.
    Pln::PlenarPtr Await(const FrameRequest& request) const;

private:
    HostResult Send(AsyncSelector selector, const FrameRequest& request) const;

    const Clip& mClip;
    AsyncEntryFunction* mEntry = nullptr;
    void* mObject = nullptr;
};

} // namespace Client
