/*
 * Gathers the box about the whole clip, the video track's sample description and the metadata
 * track's sample table from a movie, then uses them to find or read a frame's metadata. Load has
 * to come first, since the other methods work on what it stores. The box and the description go
 * into the shared codec context, while the table and the path stay here for reading.
 */
#include "CanonRawMetadata.h"

#include "MovieTracks.h"
#include "SampleTiming.h"

#include <Brasque/RawUtilities.h>

namespace Tarquil {

namespace {

// Keeps a frame's metadata apart from its picture in the cache.
constexpr uint32_t kMetadataKeyFlag = 0x40000000;

zebcore::allocator::RecycledMemoryPtr CopyToBlock(QT::ByteSpan bytes)
{
    return bytes.empty() ? nullptr : zebcore::allocator::RecycledMemory::Create(bytes);
}

} // namespace

bool CanonRawMetadata::Load(const QT::IQTMovie& movie, const ClipFiles& files, QT::SampleScope scope)
{
    if (mHasTrack) return IsComplete();
    const QT::TrackRef video =
        mContext->sampleDescription ? nullptr : FindFirstTrackOfType(movie, QT::kVideoMedia);
    Ost::BinaryData description;
    if (video && video->GetSampleDescriptionData(0, description) == QT::Status::Ok)
        mContext->sampleDescription = CopyToBlock(description.Bytes());
    if (const QT::TrackRef track = FindFirstTrackOfType(movie, QT::kMetadataMedia)) {
        mHasTrack = true;
        mSamples = track->GetSamples(QT::SampleOrder::Presentation, scope).value;
        mPath = files.ResolvedPathOf(*track).value_or(files.moviePath);
    }
    // Looked up anew on each call that gets this far, and null replaces an earlier box, whereas a
    // sample description once copied is kept.
    const auto box = movie.FindUuidBox(Brasque::GetCanonMetadataBoxUuid().GuidToBytes());
    mContext->metadataBox = box ? CopyToBlock(*box) : nullptr;
    return IsComplete();
}

bool CanonRawMetadata::IsComplete() const
{
    return mContext->metadataBox && mContext->sampleDescription && !mSamples.empty();
}

std::optional<SampleLocation> CanonRawMetadata::LocateFrameMetadata(int32_t frame, uint64_t time)
{
    const auto sample = FindSampleInList(time, mSamples);
    if (!sample) return std::nullopt;
    // Frame 5 gets the key 0x40000005.
    return SampleLocation{mReader.OpenSharedReader(mPath).file, *sample,
                          static_cast<uint32_t>(frame) | kMetadataKeyFlag};
}

std::optional<CanonRawSettings> CanonRawMetadata::GetAsShotSettings()
{
    if (!IsComplete()) return std::nullopt;
    // The key is the one that LocateFrameMetadata gives to frame 0.
    const Brasque::CompressedSample first = mReader.ReadSampleSync(mPath, mSamples, kMetadataKeyFlag);
    if (first.bytes.empty()) return std::nullopt;

    CanonRawSettings settings;
    // If this fails, the caller still gets settings, but without the AsShot step.
    if (Brasque::GetCanonAsShotSettings(*mContext, first.bytes, settings)) settings = settings.AsShot();
    return settings;
}

} // namespace Tarquil
