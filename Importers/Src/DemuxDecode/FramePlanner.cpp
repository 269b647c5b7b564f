/*
 * Turns a request into a list of frames to decode, sorted by coding order, and a seek if the
 * present decode position can't lead to them. Reposition only plans the seek and flushes the
 * decompressor; ApplyReposition must then move the demultiplexer before the plan is decoded. Both
 * rely on mIndex.position, where an invalid last decoded frame means that a seek is due.
 */
#include "FramePlanner.h"

#include "Diagnostics.h"

#include <algorithm>

namespace tovrin {
namespace {

// From the target on, in display order.
constexpr uint32_t kWindowFrames = 11;

} // namespace

std::optional<FramePlan> FramePlanner::Reposition(const FrameRequest& request)
{
    const zebcore::utility::Timer timer;
    const auto target = mFrameMapper ? mIndex.Locate(request.display) : std::nullopt;
    if (!target) return std::nullopt;

    // In reverse, what is shown next lies between the key frame and the target.
    const DisplayIndex first =
        request.play.IsReverse() ? std::min(target->keyDisplay, target->display) : target->display;
    // Target 100 gives frames 100 to 110, or fewer at the end of the file; in reverse with a key
    // frame at 90, it gives 90 to 110.
    const DisplayIndex limit(std::min(target->display.Get() + kWindowFrames, mIndex.FrameCount()));
    FramePlan plan;
    SampleLocation earliest = *target;
    for (DisplayIndex display = first; display < limit; display = display.Next()) {
        const auto sample = mIndex.demux->SeekInfo(display);
        if (!sample) return std::nullopt;
        // Frames coded after the target are left out, as the target can be decoded without them.
        const auto frame = sample->coding <= target->coding ? PlanFrame(display, request) : std::nullopt;
        if (!frame) continue;
        if (sample->keyCoding < earliest.keyCoding) earliest = *sample;
        plan.frames.emplace(sample->coding, *frame);
    }
    Statistics()->burst.Add(static_cast<double>(plan.frames.size()));

    if (!plan.frames.empty() && NeedsReposition(earliest.keyCoding, plan.frames.begin()->first)) {
        mSession.Decompressor()->Flush();
        plan.seek = earliest;
        AnnounceSeek(*target, earliest);
    }
    Statistics()->seekInfoTime.Add(timer.ElapsedMilliseconds());
    return plan;
}

// Nothing for a frame that is in the cache or on its way there.
std::optional<PlannedFrame> FramePlanner::PlanFrame(DisplayIndex display, const FrameRequest& request) const
{
    const FrameFormat& format = mSession.Format().frame;
    if (mPending.IsFramePending(display, format)) return std::nullopt;

    const bool isTarget = display == request.display;
    PlannedFrame frame{display, isTarget ? request.frameNumber : display.Get(), 1};
    if (!request.skipMapping)
        frame.frameCount =
            mFrameMapper(display, request.cache.keyData, frame.frameNumber, request.frameNumber);
    // The target is planned even when it is cached; only its neighbours are left out for that.
    if (!isTarget && frame.frameCount > 0 && request.cache.FindFrameInCache(frame.frameNumber, format))
        return std::nullopt;
    return frame;
}

bool FramePlanner::NeedsReposition(CodingIndex key, CodingIndex lowestNeeded) const
{
    // With 40 decoded last since a seek to 30, and 45 the lowest needed, keys 30 to 41 need no
    // seek. Key 29 was never decoded in this run, and for key 42 a seek skips frame 41.
    const auto& [lastDecoded, demuxPosition] = mIndex.position;
    return !lastDecoded.IsValid() || key < demuxPosition || lowestNeeded <= lastDecoded ||
           lastDecoded.Next() < key;
}

void FramePlanner::AnnounceSeek(const SampleLocation& target, const SampleLocation& earliest) const
{
    IMPORTER_TRACE(kEngineTrace, 6, "Reposition for target DisplayOrder: ", target.display,
                   " CodingOrder: ", target.coding, " to DisplayOrder: ", earliest.keyDisplay,
                   " CodingOrder: ", earliest.keyCoding, " from CodingOrder: ", mIndex.position.lastDecoded);
    // This can't wrap below zero: earliest begins as the target and gives way only to a smaller
    // key.
    const uint64_t distance = target.coding.Get() - earliest.keyCoding.Get();
    const Statistics statistics;
    statistics->keyDistance.Add(static_cast<double>(distance));
    statistics->maxKeyDistance = std::max(statistics->maxKeyDistance, distance);
}

VideoStatus FramePlanner::ApplyReposition(const FramePlan& plan)
{
    if (!plan.seek) return VideoStatus::Ok;
    const zebcore::utility::Timer timer;
    Statistics()->repositions += 1;
    const CodingIndex reached = mIndex.demux->SeekToFrame(plan.seek->display);
    // Landing elsewhere is only traced, and the place actually reached becomes the position; just
    // an invalid one is a failure.
    if (reached != plan.seek->keyCoding)
        IMPORTER_TRACE(kEngineTrace, 5, "Unexpected new demux position CO: ", reached,
                       " when repositioning to key CO: ", plan.seek->keyCoding, " in file: ", mIndex.path);
    mIndex.position = {.demuxPosition = reached};
    Statistics()->seekTime.Add(timer.ElapsedMilliseconds());
    return reached.IsValid() ? VideoStatus::Ok : VideoStatus::Failed;
}

VideoStatus FramePlanner::SeekToKeyFrame(DisplayIndex frame)
{
    if (!mIndex.demux || !mIndex.demux->FindKeyFrame(frame, MainConceptVideoDemux::Direction::Backward))
        return VideoStatus::NoKeyFrame;
    // Without a last decoded frame NeedsReposition answers true, whatever is planned next.
    mIndex.position = {};
    return VideoStatus::Ok;
}

} // namespace tovrin
