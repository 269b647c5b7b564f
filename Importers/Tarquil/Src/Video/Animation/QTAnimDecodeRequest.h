// Takes the decompressor through the run of samples that leads to an Animation frame, and caches the frames
// on the way. However long the run, it holds one frame and a bounded stretch of samples at a time.
#pragma once

#include "GroupDecodeRequest.h"
#include "QTAnimDecoderState.h"

#include <HostSDK/Records.h>
#include <Ostrel/BinaryData.h>

namespace Tarquil {

class QTAnimDecodeRequest final : public GroupDecodeRequest {
public:
    // The read stage fetches the start of the plan. Whatever else the run needs is read as it goes.
    QTAnimDecodeRequest(zebcore::threads::ExecutorPtr executor, std::shared_ptr<QTAnimDecoderState> state,
                        const RequestedFrame& requested, IndexRange plan, const imSourceVideoRec& record);

    Status InitiateIO(Completion completion) override;
    Status DoCPUProcessing() override;
    Status Cancel() override;
    Status CancelDecode() override { return Status::Ok; }

private:
    Status ReadFromDisk() override;
    zebcore::allocator::RecycledMemoryPtr ReadSample(int32_t sample) const;
    zebcore::allocator::RecycledMemoryPtr TakeSample(int32_t sample);
    // Lets go of the samples that were read ahead and not needed.
    void Reset()
    {
        mSampleData.clear();
        mPassedFrame = {};
    }

    Status DecodeRun();
    Status DecodeSample(int32_t sample);
    Status CacheCompressedFrame();
    IndexRange FramesToCache(int32_t sample) const;
    void CacheFrames(int32_t sample, Importer::Frame frame, uint32_t kind = Importer::kAnyKind);
    Status ReportDecodeFailure() const;

    const std::shared_ptr<QTAnimDecoderState> mState;
    const int32_t mTargetSample;
    const IndexRange mPlan;
    const int64_t mFrameTime;
    const Ost::BinaryData mSettings;                                // the request's source settings
    std::vector<zebcore::allocator::RecycledMemoryPtr> mSampleData; // from the plan's first sample on
    Importer::Frame mPassedFrame; // for the samples of a run that are only drawn on the way
};

} // namespace Tarquil
