// The pictures that some request is about to go through, so that a request for one of them can stop at once.
#pragma once

#include <HostSDK/Types.h>

#include <mutex>
#include <vector>

namespace Tarquil {

class InFlightPictures {
public:
    // One request's marks, which go with it at the latest. Any thread may release them.
    class Marks {
    public:
        Marks(InFlightPictures& pictures, const FrameFormat& format) : mPictures(pictures), mFormat(format) {}
        ~Marks() { ReleaseAll(); }
        Marks(const Marks&) = delete;
        Marks& operator=(const Marks&) = delete;

        void Add(int64_t storageFrame);
        // Answers whether another request has left the picture to this one.
        bool Release(int64_t storageFrame);
        void ReleaseAll();

    private:
        friend InFlightPictures;

        InFlightPictures& mPictures;
        const FrameFormat mFormat;
    };

    // Whether the picture is in flight in this format. If so, it is certain to be cached unless the request
    // that has it fails or is cancelled.
    bool LeaveToOthers(int64_t storageFrame, const FrameFormat& format);

private:
    struct Mark {
        const Marks* owner;
        int64_t storageFrame;
        bool isAwaited;
    };

    std::mutex mMutex;
    std::vector<Mark> mMarks; // oldest first
};

} // namespace Tarquil
