// Carries out the plan of one request: reads the samples from the decode position to the last planned frame,
// and hands them to the decompressor as a group.
#pragma once

#include "FramePlanner.h"

namespace tovrin {

class GroupDecoder {
public:
    GroupDecoder(VideoIndex& index, DecoderSession& session, std::shared_ptr<PendingFrames> pending,
                 const FrameRequest& request)
        : mIndex(index), mSession(session), mPending(std::move(pending)), mRequest(request)
    {}

    // The target of a request that waits goes into the caller's frame, and all else into the cache. After a
    // failure there is no decode position.
    VideoStatus DecodePlannedFrames(const FramePlan& plan, const Importer::Frame& callersFrame);

private:
    struct CodedFrame {
        std::optional<PendingFrameInfo> destination{}; // none: decoded only for the frames that refer to it
        size_t sampleOffset = 0;
        std::optional<size_t> sampleSize{}; // none: the demultiplexer dropped it
    };

    VideoStatus ListFrames(const FramePlan& plan, const Importer::Frame& callersFrame);
    PendingFrameInfo MakeDestination(const PlannedFrame& planned, const Importer::Frame& callersFrame) const;
    VideoStatus ReadSamples();
    VideoStatus DecompressGroupOfFrames();
    Brasque::CodecErrorType HandOver(CodedFrame& frame);

    VideoIndex& mIndex;
    DecoderSession& mSession;
    std::shared_ptr<PendingFrames> mPending;
    const FrameRequest& mRequest;
    DecodePosition mStart;
    std::vector<CodedFrame> mGroupFrames; // in coding order, without gaps
    SampleBufferPtr mSamples;
};

} // namespace tovrin
