/*
 * Answers the host's questions about one clip from what GetInfo has gathered, and leads from a
 * requested time to a sample. TimeToFrameIndex turns ticks into a frame number, and
 * FindSampleForFrame turns that into a place in the file. Neither takes mReaderLock: the frame
 * methods hold it around these calls, because a repeated GetInfo may replace the samples and the
 * video's description.
 */
#include "QTNativeReader.h"

#include "AvidQTMetaHelper.h"
#include "CodecFamilies.h"
#include "ColorDescription.h"
#include "DecimatedSizes.h"
#include "Diagnostics.h"
#include "FieldOrder.h"
#include "MovieMetadata.h"
#include "SuiteCache.h"

#include <Halvic/MainConceptDecoder.h>
#include <Ostrel/PixelFormats.h>
#include <zebcore/FileUtils.h>
#include <zebcore/Strings.h>

#include <algorithm>

namespace Tarquil {

QTNativeReader::QTNativeReader(const HostParams* host, PoolID poolID, QT::MovieRef movie)
    : mSuites(host), mPoolID(poolID), mMovie(std::move(movie))
{}

QTNativeReader::~QTNativeReader()
{
    // The derived part is already destroyed here, so an override of Quiet doesn't run. A derived
    // reader has to let go of its own things in its own destructor.
    QTNativeReader::Quiet();
}

HostResult QTNativeReader::SetFilePath(std::u16string path, FourCC fileType)
{
    // Refused before anything is stored, so a wrong file type leaves the reader as it was.
    if (fileType != kMovieFileType) return HostResult::NotAMovie;
    // Has to come before the path is moved from. The frame methods use the size when they allocate
    // a raw read buffer.
    mDiskBufferSize =
        zebcore::utility::FileUtils::GetEfficientDiskBufferSizeFromPath(zebcore::string::UTF16to8(path));
    mFiles.moviePath = std::move(path);
    return HostResult::Ok;
}

void QTNativeReader::SetExternalReferences(bool hasVideoReferences, bool hasAudioReferences,
                                           std::vector<std::u16string> resolvedReferences)
{
    mFiles.hasVideoReferences = hasVideoReferences;
    mFiles.hasAudioReferences = hasAudioReferences;
    mFiles.resolvedReferences = std::move(resolvedReferences);
}

// Can be called repeatedly: with nothing open, CloseMedia returns null and the reset does nothing.
// The next frame request opens the media file again.
void QTNativeReader::Quiet()
{
    // The movie's file handle is let go of after the sound's readers are quieted.
    std::shared_ptr<Importer::AsyncFile> file = CloseMedia();
    mAudio.Quiet();
    file.reset();
    MainConceptDecoder::PurgePoolByID(mPoolID);
}

const QT::IQTMovie& QTNativeReader::GetMovie() const
{
    return Importer::GetMovieChecked(mMovie);
}

// ---- How to interpret the pictures

std::optional<FieldType> QTNativeReader::GetFieldType() const
{
    return DetermineFieldType(mQTVideoTrack, mVideo);
}

// The host counts index up from 0 until it gets EndOfList.
HostResult QTNativeReader::GetPixelFormat(uint32_t index, PixelFormatRec& record) const
{
    if (index >= mVideo.pixelFormats.size()) return HostResult::EndOfList;
    record.pixelFormat = mVideo.pixelFormats[index];
    return HostResult::Ok;
}

HostResult QTNativeReader::GetDecimatedSize(DecimatedSizeRec& record) const
{
    constexpr int32_t kLeastHeightToHalve = 200;
    constexpr uint32_t kLevelOfNothing = 31;

    // Shifting a 32-bit number by 32 or more is undefined. At 31 every positive size is already 0.
    const auto level = static_cast<int32_t>(std::min(record.level.Get(), kLevelOfNothing));
    record.width = mVideo.width >> level;
    record.height = mVideo.height >> level;
    // The limit applies to the size just given, not to the next one. For 1920x1080, level 2 gives
    // 480x270, so level 3 is asked about; level 3 gives 240x135, which ends the list. A height of
    // 0 also stops here, so level + 1 never reaches 32.
    const bool hasSmallerSize =
        record.height >= kLeastHeightToHalve &&
        CanDecodeDecimatedSize(mVideo.codec, Ost::SDKToKlsPixelFormat(record.pixelFormat), mVideo.width,
                               mVideo.height, level + 1);
    return hasSmallerSize ? HostResult::MoreSizes : HostResult::Ok;
}

HostResult QTNativeReader::OnSelectClipFrameDescriptor(FrameDescriptorRec& /*record*/)
{
    return HostResult::Ok;
}

HostResult QTNativeReader::GetColorSpace(int32_t index, ColorSpaceRec& record) const
{
    // A clip has one colour space, at index 0. The answer is Ok even when no colour could be
    // described.
    if (index != 0) return HostResult::NoSuchStream;
    GetColorDescription(record);
    return HostResult::Ok;
}

HostResult QTNativeReader::GetColorSpaceFromOpaqueData(const void* /*settings*/,
                                                       ColorSpaceRec& /*record*/) const
{
    return HostResult::NotHandled;
}

void QTNativeReader::GetColorDescription(ColorSpaceRec& record) const
{
    if (const auto codes = DescribeColor(GetMovie(), mQTVideoTrack.get(), mVideo)) {
        record.kind = ColorKind::ColorCodes;
        record.codes = *codes;
    }
}

bool QTNativeReader::GetAsShotSourceSettings(std::span<uint8_t> /*settings*/)
{
    return false;
}

// ---- Other facts about the clip

HostResult QTNativeReader::GetTrackAtomData(TrackAtomRec& record) const
{
    // Tests the movie itself instead of calling GetMovie, so that a reader without one can answer
    // NoUserData.
    return mMovie ? CopyUserData(*mMovie, record) : HostResult::NoUserData;
}

HostResult QTNativeReader::GetTimeInfo(TimeInfoRec& record) const
{
    return FillTimeInfo(GetMovie(), mTimecode, record);
}

HostResult QTNativeReader::GetDVRecordingInfo(DVRecordingInfoRec& record) const
{
    // Date and time are only given together; a frame that carries just one of them counts as
    // having neither.
    if (!mDVFrameData || !mDVFrameData->recordingDate || !mDVFrameData->recordingTime)
        return HostResult::NotHandled;
    const auto [day, month, year] = *mDVFrameData->recordingDate;
    const auto [hours, minutes, seconds] = *mDVFrameData->recordingTime;
    record = {day, month, year, hours, minutes, seconds, {}};
    return HostResult::Ok;
}

std::optional<DNxCodecPrivateData> QTNativeReader::GetDNxHDCodecPrivateData() const
{
    if (!mQTVideoTrack || !IsDNxCodec(mVideo.codec)) return std::nullopt;
    const AvidQTMetaHelper meta(mQTVideoTrack);
    if (!meta.GotAllData()) return std::nullopt;

    using enum DNxCodecPrivateData::Alpha;
    // Only straight alpha is passed on as Present; every other alpha type is reported as Absent.
    return DNxCodecPrivateData{meta.GetDNxHDCompressionID(),
                               mVideo.alphaType == AlphaType::Straight ? Present : Absent};
}

// ---- From requests to samples

int64_t QTNativeReader::GetTicksPerFrame() const
{
    return Importer::TicksPerFrame(mVideo.timescale, mVideo.frameDuration);
}

std::optional<int32_t> QTNativeReader::TimeToFrameIndex(int64_t ticks) const
{
    constexpr double kLastIndex = std::numeric_limits<int32_t>::max();

    // Comes before the rate is looked at, since a still image has no ticks per frame and would
    // otherwise get an empty answer.
    if (mVideo.isStill) return 0;
    const int64_t ticksPerFrame = GetTicksPerFrame();
    if (ticksPerFrame <= 0) return std::nullopt;
    // Adding a half makes the cast below round to the nearest frame. At 100 ticks per frame, 149
    // ticks give 1.99 and so frame 1, and 150 give frame 2.
    const double nearest = static_cast<double>(ticks) / static_cast<double>(ticksPerFrame) + 0.5;
    // Clamped while still a double, because casting a value that doesn't fit an int32_t is
    // undefined.
    return static_cast<int32_t>(std::clamp(nearest, 0.0, kLastIndex));
}

std::optional<QT::SampleRecord> QTNativeReader::FindSampleForFrame(int32_t frame) const
{
    return FindSampleOfFrame(std::max(frame, 0), mVideo.frameDuration, mSamples);
}

std::optional<QT::SampleRecord> QTNativeReader::FindSampleForTime(uint64_t time) const
{
    return FindSampleInList(time, mSamples);
}

zebcore::utility::Guid QTNativeReader::CalculateRequestIdentifier(const imSourceVideoRec& /*request*/) const
{
    // A reader that queues its requests must override this. Here each request would get the same
    // default identifier, and the queue couldn't tell them apart.
    Importer::ReportAssertion({"QTNativeReader"}, "Tarquil::QTNativeReader::CalculateRequestIdentifier",
                              "false");
    return {};
}

Importer::IdentifierHash QTNativeReader::HashRequest(Importer::IdentifierHash seed, int32_t index,
                                                     const imSourceVideoRec& request) const
{
    // The seed is a copy, so the caller's own hash stays unchanged. Only the first format counts:
    // requests that differ in their later formats get the same hash. The list mustn't be empty.
    seed.Add(mMediaPath).Add(index).Add(request.Formats().front());
    return seed;
}

} // namespace Tarquil
