// What an Animation reader shares with all of its requests: the track's samples, its file, and the one
// decompressor whose picture each delta sample is drawn on.
#pragma once

#include "Frame.h"

#include <Brasque/Decompressor.h>
#include <Pondrel/Samples.h>
#include <Quorn/File.h>
#include <zebcore/Threads.h>

#include <atomic>

namespace Tarquil {

// Consecutive samples or frames.
struct IndexRange {
    int32_t first = 0;
    int32_t end = 0;

    int32_t Count() const { return end > first ? end - first : 0; }
    bool operator==(const IndexRange&) const = default;
};

// Each number followed by a blank.
std::string FormatSampleList(IndexRange samples);

struct AnimationTrack {
    FrameFormat format;
    uint16_t depth = 0;
    std::u16string path{};
    QT::SampleTable samples; // never empty, and from the key frame that the clip's first frame needs
    QT::SampleTable shown;   // those that the track's edit shows, with the clip's times
    size_t firstShown = 0;   // the place of the first of them among all
    uint32_t frameDuration = 1;
    int32_t frameCount = 0;
    bool hasDeltaFrames = false;
};

class QTAnimDecoderState {
public:
    static constexpr int32_t kNoSample = -1;

    explicit QTAnimDecoderState(AnimationTrack track);

    // ---- Frames and samples. A sample may last for many frames, or for none.

    uint32_t GetFrameDuration() const { return mTrack.frameDuration; }
    int32_t GetSampleForFrame(int32_t frame) const;
    IndexRange GetFramesForSample(int32_t sample) const;
    // Where decoding must start to reach the sample: its key frame, or without one the first sample.
    int32_t GetKeyframeForSample(int32_t sample) const;
    bool IsSameKeyframeGroup(int32_t a, int32_t b) const;

    // ---- Planning. A plan is a forecast of what to read; the decode goes by SamplesNeededFor.

    // The samples that the target needs once all that was planned before has been decoded.
    IndexRange ComputeSamplesToDecode(int32_t target, bool isReversePlayback);
    void ForgetSampleIfLast(int32_t sample);
    void ResetLastDecodedSample() { mLastPlanned = kNoSample; }

    // ---- The file

    // Null unless the sample was read whole.
    zebcore::allocator::RecycledMemoryPtr ReadSample(int32_t sample);
    void CloseFile();
    void CloseFileAndReset();

    // ---- Decoding. Hold the lock for a whole run.

    zebcore::threads::RecursiveMutex& DecodeLock() { return mDecodeLock; }
    // From where the decompressor really stands, or else from the key frame.
    IndexRange SamplesNeededFor(int32_t target) const;
    // The sample is a key frame or follows the last one.
    bool Decode(int32_t sample, const zebcore::allocator::RecycledMemory& data, const FrameFormat& format,
                const Importer::Frame& frame);

private:
    IndexRange SamplesBetween(int32_t standing, int32_t target) const;
    Brasque::DecompressorBase* GetDecompressor();

    const AnimationTrack mTrack;
    const std::vector<int32_t> mKeyframeIndex;
    std::atomic<int32_t> mLastPlanned = kNoSample;

    zebcore::threads::RecursiveMutex mFileLock;
    Quorn::File mFile;

    zebcore::threads::RecursiveMutex mDecodeLock;
    Brasque::DecompressorPtr mDecompressor;
    int32_t mLastDecoded = kNoSample;
};

} // namespace Tarquil
