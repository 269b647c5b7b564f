/*
 * Decodes the frames of one plan, along with the unplanned ones in between. ListFrames lays out
 * mGroupFrames without gaps, ReadSamples appends the data of them all to mSamples, and HandOver
 * then passes them to the decompressor, which finishes them asynchronously through mPending. An
 * object serves a single plan, since mGroupFrames is only added to, and that plan must not be
 * empty, as its last frame becomes the new decode position.
 */
#include "GroupDecoder.h"

#include "Diagnostics.h"
#include "EngineSuites.h"
#include "FaultGuard.h"

#include <utility>

namespace tovrin {
namespace {

using Brasque::CodecErrorType;
using Importer::Frame;

constexpr size_t kGroupSampleBytes = 1 << 20;
constexpr uint32_t kIntermediateAlignment = 4096;

// Makes a second qpix from the same plenar, so that the destination has a handle of its own to the
// caller's picture.
Frame NewReferenceTo(const Frame& frame)
{
    return Frame(Pln::NewQpixFromPlenar(Pln::GetPlenarFromQpix(frame.Get())));
}

// Gives an empty frame when there is no creator suite or the creation fails, which ListFrames
// turns into NoFrameBuffer.
Frame NewIntermediate(const DecodeFormat& format)
{
    const QpixCreator2Suite* creator = GetEngineFrameSuites().creator;
    Qpix frame = nullptr;
    if (!creator || creator->createDiskAlignedFrame(&frame, format.frame.pixelFormat, format.frame.width,
                                                    format.frame.height, format.aspect.numerator,
                                                    format.aspect.denominator, kIntermediateAlignment,
                                                    kIntermediateAlignment, 0) != Status::Ok)
        return {};
    return Frame(frame);
}

} // namespace

VideoStatus GroupDecoder::DecodePlannedFrames(const FramePlan& plan, const Frame& callersFrame)
{
    // Until the whole group has gone in, demultiplexer and decompressor needn't be at the same place.
    mStart = std::exchange(mIndex.position, {});
    if (!callersFrame) return VideoStatus::NoFrameBuffer;
    mSamples = CompressedEncodedSamplesRequest::Create(kGroupSampleBytes);
    if (!mSamples) return VideoStatus::OutOfMemory;

    VideoStatus status = ListFrames(plan, callersFrame);
    if (status == VideoStatus::Ok) status = DecompressGroupOfFrames();
    // Set only once the whole group is handed over. After a failure the position stays empty, and
    // the next plan has to seek.
    if (status == VideoStatus::Ok) mIndex.position = {plan.frames.rbegin()->first, mStart.demuxPosition};
    return status;
}

VideoStatus GroupDecoder::ListFrames(const FramePlan& plan, const Frame& callersFrame)
{
    CodingIndex next = mStart.Next();
    // If decoding goes on at 41 and the plan holds 43 and 44, the list becomes 41 and 42 without a
    // destination, then 43 and 44 with one.
    for (const auto& [coding, planned] : plan.frames) {
        // Fails if the planned frame is already behind the decode position, or if decoding would
        // begin before the place where the demultiplexer started.
        if (next > coding || next < mStart.demuxPosition) return VideoStatus::Failed;
        for (; next < coding; next = next.Next()) {
            mGroupFrames.push_back({});
            Statistics()->discarded += 1;
            IMPORTER_TRACE(kGroupTrace, 8, "Decoding and discarding Frame CO ", next);
        }
        PendingFrameInfo destination = MakeDestination(planned, callersFrame);
        if (!destination.frame) {
            IMPORTER_TRACE(kGroupTrace, 5, "Failed to create intermediate qpix");
            return VideoStatus::NoFrameBuffer;
        }
        IMPORTER_TRACE(kGroupTrace, 7, "decoding CodingOrder for Frame ", coding, " Target DisplayOrder ",
                       planned.display, " qpix ", static_cast<const void*>(destination.frame.Get()));
        mGroupFrames.push_back({std::move(destination)});
        next = next.Next();
    }
    return VideoStatus::Ok;
}

PendingFrameInfo GroupDecoder::MakeDestination(const PlannedFrame& planned, const Frame& callersFrame) const
{
    const DecodeFormat& format = mSession.Format();
    const bool isIntermediate = mRequest.noWait || planned.display != mRequest.display;
    // If one of these conditions fails, postProcessFlag stays empty, which is not the same as a
    // flag that is false.
    const bool postProcesses =
        mRequest.convertColor && !mIndex.demux->IsHEVC() && !Ost::ColorSpaceUtils::IsMPEG4ColorManaged();
    return {.frame = isIntermediate ? NewIntermediate(format) : NewReferenceTo(callersFrame),
            .format = format.frame,
            .display = planned.display,
            .isIntermediate = isIntermediate,
            .firstFrameNumber = planned.frameNumber,
            .frameCount = planned.frameCount,
            .cache = mRequest.cache,
            .postProcessFlag = postProcesses ? std::optional(mRequest.postProcessFlag) : std::nullopt};
}

VideoStatus GroupDecoder::DecompressGroupOfFrames()
{
    mIndex.demux->videoSamples = mSamples;
    // Everything is read before the first frame is handed over, so a read failure leaves the
    // decompressor untouched. The demultiplexer's hold on the buffer is released in either case.
    const VideoStatus read = ReadSamples();
    mIndex.demux->videoSamples.reset();
    if (IsFailure(read)) return read;

    mPending->BeginGroup();
    const zebcore::utility::Timer timer;
    CodecErrorType error = CodecErrorType::None;
    // After the first error the remaining frames are not handed over, since they may refer to the
    // one that failed.
    for (CodedFrame& frame : mGroupFrames)
        if (frame.sampleSize && error == CodecErrorType::None) error = HandOver(frame);
    Statistics()->handOverTime.Add(timer.ElapsedMilliseconds());

    if (error != CodecErrorType::None) {
        // Part of the group may have gone in already, so the session can't simply carry on from
        // here.
        mSession.ForceReInit();
        IMPORTER_TRACE(kEngineTrace, 6, "DecompressPixels error ", error, " at DO ", mRequest.display, " CO ",
                       mStart.Next());
    }
    return MapVendorStatus(error);
}

VideoStatus GroupDecoder::ReadSamples()
{
    const zebcore::utility::Timer timer;
    for (CodedFrame& frame : mGroupFrames) {
        // Offsets stay right even if the buffer moves as it grows. Frames of 5000 and 1200 bytes
        // get offsets 0 and 5000.
        frame.sampleOffset = mSamples->Bytes().size();
        const VideoStatus status = mIndex.demux->ReadFrame(MainConceptVideoDemux::ReadMode::KeepAll);
        if (IsFailure(status)) return status;
        // The size stays empty for a dropped frame, so HandOver is not called for it and its
        // destination never reaches mPending.
        if (mIndex.demux->IsSamplePending())
            Statistics()->skipped += 1;
        else
            frame.sampleSize = mSamples->Bytes().size() - frame.sampleOffset;
    }
    Statistics()->fetchTime.Add(timer.ElapsedMilliseconds());
    return VideoStatus::Ok;
}

CodecErrorType GroupDecoder::HandOver(CodedFrame& frame)
{
    // The sample shares ownership of the buffer, because decoding may still read from it after
    // this object is gone.
    const Brasque::CompressedSample sample{
        .bytes = mSamples->Bytes().subspan(frame.sampleOffset, *frame.sampleSize),
        .hasSlack = true,
        .owner = mSamples};
    // It holds the frames in flight, which the decompressor writes to for as long as it keeps the completion,
    // but not the engine, whose destructor waits for it.
    const Brasque::DecompressorBase::Completion completion =
        [pending = mPending, kind = mSession.Kind()](CodecErrorType status, Qpix decoded) {
            pending->OnFrameDecompressed(status, decoded, kind);
        };
    const Qpix buffer = frame.destination ? frame.destination->frame.Get() : nullptr;
    // Added before the call below, since the completion may run before that call returns. The
    // handle was taken first, as the move empties the destination.
    if (buffer) mPending->Add(std::move(*frame.destination));

    // A guard of its own, or a fault would leave the frame pending for ever.
    CodecErrorType error = CodecErrorType::Fault;
    // If the call faults, the assignment never happens and error keeps its initial Fault.
    std::ignore = Importer::RunGuarded({kGuardedSource, __LINE__, "tovrin::GroupDecoder::HandOver"}, [&] {
        error = mSession.Decompressor()->DecompressPixelsAsync(completion, sample, mSession.Format().frame,
                                                               buffer, {});
    });
    // Takes back the entry added above; if it stayed pending, PlanFrame would leave this frame out
    // of later plans.
    if (error != CodecErrorType::None) mPending->Withdraw(buffer);
    return error;
}

} // namespace tovrin
