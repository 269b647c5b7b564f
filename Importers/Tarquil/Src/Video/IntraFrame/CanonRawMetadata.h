// What a Canon Cinema RAW Light clip keeps beside its pictures: a box about the whole clip, and a track with
// one sample for each frame. The decoder needs both. For one thread at a time.
#pragma once

#include "ClipFiles.h"
#include "SampleReading.h"

#include <HostSDK/SourceSettings.h>
#include <Pondrel/IQTMovie.h>

namespace Tarquil {

class CanonRawMetadata {
public:
    explicit CanonRawMetadata(PoolID poolID) : mReader(poolID) {}

    // Looks for the metadata until it has found the track, which fixes the answer for good; until then each
    // call looks again. Answers IsComplete.
    bool Load(const QT::IQTMovie& movie, const ClipFiles& files, QT::SampleScope scope);
    // Nothing can be decoded unless it is.
    bool IsComplete() const;
    std::shared_ptr<const Brasque::CodecContext> GetCodecContext() const { return mContext; }

    // The time is in the video track's units.
    std::optional<SampleLocation> LocateFrameMetadata(int32_t frame, uint64_t time);
    // Read from the first frame's metadata. Nothing while that can't be had.
    std::optional<CanonRawSettings> GetAsShotSettings();

    void Quiet() { mReader.CloseSharedReader(); }

private:
    std::shared_ptr<Brasque::CodecContext> mContext = std::make_shared<Brasque::CodecContext>();
    bool mHasTrack = false;
    QT::SampleTable mSamples;
    std::u16string mPath; // of the file that holds those samples, which needn't hold the pictures
    SharedReader mReader;
};

} // namespace Tarquil
