/*
 * Maps frames to samples, forecasts reads, fetches samples and drives the decompressor. Two
 * positions are kept apart: mLastPlanned moves when a request is planned, mLastDecoded when a
 * sample has really been drawn. Both feed SamplesBetween, which goes on from the position where it
 * can and otherwise restarts at the key frame. The file and the decompressor are opened on first
 * use, and each has its own lock, so that reading needn't wait for a decode.
 */
#include "QTAnimDecoderState.h"

#include "FaultGuard.h"
#include "HostDecompressor.h"
#include "RecursiveLock.h"
#include "SampleTiming.h"

#include <Brasque/CodecFactory.h>
#include <Brasque/CodecSettings.h>

#include <algorithm>
#include <ranges>

namespace Tarquil {

namespace {

using Brasque::CodecErrorType;
using zebcore::allocator::RecycledMemory;

std::vector<int32_t> BuildKeyframeIndex(const QT::SampleTable& samples)
{
    // Sample 0 keeps the value 0, sync or not, so every sample has a place to start from. Five
    // samples with sync ones at 0 and 3 give 0, 0, 0, 3, 3.
    std::vector<int32_t> index(samples.size());
    for (int32_t sample = 1; sample < std::ssize(samples); ++sample)
        index[sample] = samples[sample].isSync ? sample : index[sample - 1];
    return index;
}

Brasque::DecompressorPtr MakeAnimationDecompressor(const AnimationTrack& track)
{
    zebcore::proplist::PropList properties;
    properties.Set(Brasque::Property::kVideoBitDepth, track.depth);
    properties.Set(Brasque::Property::kHasDeltaFrames, track.hasDeltaFrames);

    const Brasque::DecompressorPtr decompressor =
        Importer::MakeHostDecompressor(Brasque::kCodecAnimation, Brasque::CodecVendor::Default);
    if (!decompressor) return nullptr;
    // The codec-private list is empty: the decompressor knows QuickTime's colours, and a clip with colours
    // of its own is left to the host.
    return decompressor->BeginDecompression(track.format, {}, properties) == CodecErrorType::None
               ? decompressor
               : nullptr;
}

} // namespace

std::string FormatSampleList(IndexRange samples)
{
    std::string text;
    for (int32_t sample = samples.first; sample < samples.end; ++sample)
        text.append(std::to_string(sample)).push_back(' ');
    return text;
}

// mTrack is declared before mKeyframeIndex, so the samples are in place when the index is built
// from them.
QTAnimDecoderState::QTAnimDecoderState(AnimationTrack track)
    : mTrack(std::move(track)), mKeyframeIndex(BuildKeyframeIndex(mTrack.samples))
{}

// ---- Frames and samples

int32_t QTAnimDecoderState::GetSampleForFrame(int32_t frame) const
{
    // The index counts within the shown samples, and firstShown turns it into a place among all.
    // The result is held to the last sample; with an empty table the subtraction would wrap.
    const size_t sample = mTrack.firstShown + SampleIndexOfFrame(frame, GetFrameDuration(), mTrack.shown);
    return static_cast<int32_t>(std::min(sample, mTrack.samples.size() - 1));
}

// Searched for and not tabled, since a few samples can claim to last for any number of frames.
IndexRange QTAnimDecoderState::GetFramesForSample(int32_t sample) const
{
    const auto frames = std::views::iota(0, mTrack.frameCount);
    // The binary search needs sample numbers that never fall as frames rise. If frames 0 to 5 show
    // samples 0, 0, 1, 3, 3, 3, then sample 3 gives {3, 6}, and sample 2, which has no frame,
    // gives {3, 3}.
    const auto found = std::ranges::equal_range(frames, sample, {},
                                                [this](int32_t frame) { return GetSampleForFrame(frame); });
    return {static_cast<int32_t>(found.begin() - frames.begin()),
            static_cast<int32_t>(found.end() - frames.begin())};
}

int32_t QTAnimDecoderState::GetKeyframeForSample(int32_t sample) const
{
    return sample < 0 ? kNoSample : mKeyframeIndex[sample];
}

bool QTAnimDecoderState::IsSameKeyframeGroup(int32_t a, int32_t b) const
{
    return GetKeyframeForSample(a) == GetKeyframeForSample(b);
}

IndexRange QTAnimDecoderState::SamplesBetween(int32_t standing, int32_t target) const
{
    // With a key frame at 4 and target 8, standing at 6 gives samples 7 and 8. Standing at 8,
    // beyond it or at kNoSample gives 4 to 8, since a picture can't be taken back.
    const bool goesOn = standing < target && IsSameKeyframeGroup(standing, target);
    return {goesOn ? standing + 1 : GetKeyframeForSample(target), target + 1};
}

// ---- Planning

IndexRange QTAnimDecoderState::ComputeSamplesToDecode(int32_t target, bool isReversePlayback)
{
    const int32_t last = mLastPlanned.exchange(target);
    // A repeated target, or in reverse an earlier one of the same group, lies on the way to the
    // last planned sample, so there is nothing more to read. Tracks without delta frames still get
    // a plan.
    const bool wasPassed =
        target == last || (isReversePlayback && target < last && IsSameKeyframeGroup(last, target));
    return mTrack.hasDeltaFrames && wasPassed ? IndexRange{} : SamplesBetween(last, target);
}

void QTAnimDecoderState::ForgetSampleIfLast(int32_t sample)
{
    // Resets only while this sample is still the last one planned. A plan made since then stays in
    // force.
    mLastPlanned.compare_exchange_strong(sample, kNoSample);
}

// ---- The file

zebcore::allocator::RecycledMemoryPtr QTAnimDecoderState::ReadSample(int32_t sample)
try {
    const QT::SampleRecord& record = mTrack.samples[sample];
    auto block = RecycledMemory::Create(record.size);
    // Requests share one file position, so seek and read must not be split. The file stays open
    // until CloseFile, and a later read opens it again.
    const Importer::RecursiveLock lock(mFileLock);
    if (!mFile.IsOpen() &&
        mFile.Create(mTrack.path, Quorn::Access::Read, Quorn::Sharing::Read, Quorn::Disposition::OpenExisting,
                     Quorn::Buffering::Buffered) != Status::Ok)
        return nullptr;
    if (mFile.SetFilePointer(record.fileOffset) != Status::Ok) return nullptr;
    return mFile.Read(block->Bytes()).IsWhole(record.size) ? block : nullptr;
} catch (const std::bad_alloc&) {
    return nullptr;
}

void QTAnimDecoderState::CloseFile()
{
    const Importer::RecursiveLock lock(mFileLock);
    if (mFile.IsOpen()) mFile.Close();
}

void QTAnimDecoderState::CloseFileAndReset()
{
    CloseFile();
    ResetLastDecodedSample();
}

// ---- Decoding

Brasque::DecompressorBase* QTAnimDecoderState::GetDecompressor()
{
    if (!mDecompressor) mDecompressor = MakeAnimationDecompressor(mTrack);
    return mDecompressor.get();
}

IndexRange QTAnimDecoderState::SamplesNeededFor(int32_t target) const
{
    return SamplesBetween(mLastDecoded, target);
}

bool QTAnimDecoderState::Decode(int32_t sample, const RecycledMemory& data, const FrameFormat& format,
                                const Importer::Frame& frame)
{
    // Cleared first, so that every way of failing leaves no position and the next run begins at a
    // key frame.
    mLastDecoded = kNoSample;
    Brasque::DecompressorBase* decompressor = GetDecompressor();
    if (!decompressor) return false;

    const Brasque::CompressedSample compressed{data.Bytes(), true};
    const Qpix destination = frame.Get();
    CodecErrorType result = CodecErrorType::Fault;
    const bool survived = Importer::RunGuarded({__FILE_NAME__, __LINE__, __func__}, [&] {
        // What a key frame leaves undrawn must not depend on what was shown before it.
        if (sample == GetKeyframeForSample(sample)) decompressor->Flush();
        result = decompressor->DecompressRun({&compressed, 1}, format, {&destination, 1});
    });
    if (!survived || result != CodecErrorType::None) return false;
    mLastDecoded = sample;
    return true;
}

} // namespace Tarquil
