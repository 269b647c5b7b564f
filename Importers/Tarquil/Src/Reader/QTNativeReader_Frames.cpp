// The frames that need no decoder: uncompressed video, and DV, which the host takes as it was recorded.
#include "QTNativeReader.h"

#include "AsyncFile.h"
#include "AsyncFileFrameReader.h"
#include "CodecFamilies.h"
#include "DVCodecs.h"
#include "FrameCache.h"
#include "RecursiveLock.h"

#include <Ostrel/PixelFormats.h>

#include <algorithm>
#include <utility>

namespace Tarquil {

using Importer::AsyncFileFrameReader;
using Importer::Frame;
using Importer::RepackMode;

namespace {

struct StoredFormat {
    HostPixelFormat pixelFormat;
    RepackMode repackMode = RepackMode::Copy;
};

StoredFormat StoredFormatOf(const VideoInfo& video)
{
    constexpr int32_t kWidestRec601 = 576;
    const bool isRec709 = video.width > kWidestRec601;

    const std::pair<FourCC, StoredFormat> formats[] = {
        {"raw "_fourcc, {Pixels::kBGRA8, video.depth == kARGBDepth ? RepackMode::ARGB32 : RepackMode::RGB24}},
        {"r210"_fourcc, {Pixels::kRGB10, RepackMode::R210}},
        {"R10k"_fourcc, {Pixels::kRGB10, RepackMode::SwapWords}},
        {"R10g"_fourcc, {Pixels::kRGB10, RepackMode::SwapWords}},
        {"v210"_fourcc, {isRec709 ? Pixels::kV210_709 : Pixels::kV210_601}},
        {"2vuy"_fourcc, {isRec709 ? Pixels::kUYVY8_709 : Pixels::kUYVY8_601}},
        {"UYVY"_fourcc, {isRec709 ? Pixels::kUYVY8_709 : Pixels::kUYVY8_601}},
        {"CRAW"_fourcc, {Pixels::kBGRX16}},
    };
    for (const auto& [codec, format] : formats) {
        if (codec == video.codec) return format;
    }
    return {IsIMXCodec(video.codec) ? Pixels::kYUYV8_601 : DescribeDVCodec(video.codec).pixelFormat};
}

// Nothing is converted or decoded here, so a request may differ from the offered format only in the matrix
// that its name gives, which leaves the samples as they are.
bool CanDeliverAs(const VideoInfo& video, HostPixelFormat requested)
{
    constexpr std::pair<HostPixelFormat, HostPixelFormat> kTwins[] = {
        {Pixels::kV210_601, Pixels::kV210_709},
        {Pixels::kUYVY8_601, Pixels::kUYVY8_709},
        {Pixels::kYUYV8_601, Pixels::kYUYV8_709},
    };
    const HostPixelFormat offered = StoredFormatOf(video).pixelFormat;
    if (!IsUncompressedCodec(video.codec)) return IsDVCodec(video.codec) && requested == offered;
    return requested == offered || std::ranges::any_of(kTwins, [&](const auto& twin) {
               return std::minmax(requested, offered) == std::minmax(twin.first, twin.second);
           });
}

void OnAsyncFrameRead(PoolID poolID, const AsyncFileFrameReader::ReadParams& params, const Frame& frame,
                      HostResult result)
{
    if (result != HostResult::Ok || !Importer::FrameCache::AddPlain(poolID, params.frame, frame))
        Importer::ReportFrameFailure(poolID, params.frameTime, params.format, {});
}

} // namespace

// IMX and Canon RAW come here only when no decoder took them; they are described, but give no frames.
bool QTNativeReader::SupportsCodec(const QT::TrackRef& /*track*/, FourCC codec) const
{
    return IsUncompressedCodec(codec) || IsDVCodec(codec) || IsIMXCodec(codec) || IsCanonRawCodec(codec);
}

std::vector<HostPixelFormat> QTNativeReader::DeterminePixelFormats()
{
    return {StoredFormatOf(mVideo).pixelFormat};
}

// A host that refused this reader a suite of frames would refuse it the frames too.
bool QTNativeReader::CanMakeFrames() const
{
    return mSuites.frameCreator && mSuites.frames && mSuites.frameSizes;
}

uint32_t QTNativeReader::GetAsyncReadBlockSize() const
{
    constexpr uint32_t kDVBlockSize = 1 << 20;
    return IsDVCodec(mVideo.codec) ? kDVBlockSize : 0;
}

std::optional<QTNativeReader::OpenMedia> QTNativeReader::EnsureAsyncFileFrameReader()
{
    const Importer::RecursiveLock lock(mReaderLock);
    if (mOpenMedia) return mOpenMedia;

    auto frameReader = std::make_shared<AsyncFileFrameReader>();
    frameReader->Init(mMediaPath, mSuites.basic, mPoolID, GetAsyncReadBlockSize());
    frameReader->SetRepackMode(StoredFormatOf(mVideo).repackMode);
    frameReader->SetClient(std::bind_front(OnAsyncFrameRead, mPoolID));
    auto file = Importer::AsyncFile::Open(mSuites.asyncFileReader, mSuites.strings, mMediaPath);
    if (file && frameReader->Open() == HostResult::Ok) mOpenMedia = {std::move(frameReader), std::move(file)};
    return mOpenMedia;
}

// Requests are queued under the lock, so all that the old frame reader will ever get is pending by now. The
// file's handle closes with its last holder.
std::shared_ptr<Importer::AsyncFile> QTNativeReader::CloseMedia()
{
    Importer::RecursiveLock lock(mReaderLock);
    const auto media = std::exchange(mOpenMedia, std::nullopt);
    lock.Unlock();
    if (!media) return nullptr;
    media->frameReader->Close();
    return media->file;
}

HostResult QTNativeReader::GetSourceVideo(const imSourceVideoRec& request, Delivery /*delivery*/)
{
    Importer::RecursiveLock lock(mReaderLock);
    const auto index = TimeToFrameIndex(request.frameTime);
    lock.Unlock();
    if (!index) return HostResult::OtherError;

    Frame frame;
    const HostResult result = ReadUncompressedFrame(*index, request.Formats().front().pixelFormat, frame);
    if (result == HostResult::Ok) *request.outFrame = frame.Release();
    return result;
}

// A selector 81 on a growing clip may replace the samples and what is known of the video at any time, so
// they are taken under the lock, which is let go of before the read.
HostResult QTNativeReader::ReadUncompressedFrame(int32_t frame, HostPixelFormat format, Frame& output)
{
    Importer::RecursiveLock lock(mReaderLock);
    const auto sample = FindSampleForFrame(frame);
    const VideoInfo video = mVideo;
    lock.Unlock();
    if (!sample) return HostResult::OtherError;
    if (!CanMakeFrames()) return HostResult::OutOfMemory;
    if (!CanDeliverAs(video, format)) return HostResult::BadFile;

    const auto picture = std::make_shared<Frame>(Frame::Create(video.FullSize(format), video.PixelAspect()));
    if (!*picture) return HostResult::OutOfMemory;
    const auto media = EnsureAsyncFileFrameReader();
    if (!media) return HostResult::OpenFailed;

    const uint32_t size = ClampDVSampleSize(sample->size, video.codec);
    const RepackMode mode = StoredFormatOf(video).repackMode;
    if (!CanFillFrame(size, mode, *picture)) return HostResult::BadFile;
    const auto buffer = IsStoredAsFrame(size, mode, *picture)
                            ? picture
                            : std::make_shared<Frame>(Frame::CreateRaw(size, mDiskBufferSize));
    if (!*buffer) return HostResult::OutOfMemory;

    const std::span<uint8_t> bytes = buffer->Bytes().first(size);
    if (const HostResult result = media->file->Read(sample->fileOffset, bytes, buffer);
        result != HostResult::Ok)
        return result;
    if (buffer != picture && !RepackOutputBuffer(bytes, mode, *picture)) return HostResult::BadFile;
    output = std::move(*picture);
    return HostResult::Ok;
}

HostResult QTNativeReader::InitiateAsyncIO(const imSourceVideoRec& request)
{
    // Frames that no cache would take are never read.
    if (!CanMakeFrames() || !mSuites.frameCache) return HostResult::CreationFailed;
    const Importer::RecursiveLock lock(mReaderLock);
    const auto frame = TimeToFrameIndex(request.frameTime);
    if (!frame) return HostResult::OtherError;
    const FrameFormat format = mVideo.FullSize(request.Formats().front().pixelFormat);
    if (Importer::FrameCache::Find({mPoolID, *frame, request.colorSpace}, {&format, 1}))
        return HostResult::Ok;

    const auto sample = FindSampleForFrame(*frame);
    if (!sample) return HostResult::OtherError;
    if (!CanDeliverAs(mVideo, format.pixelFormat)) return HostResult::BadFile;

    const auto media = EnsureAsyncFileFrameReader();
    if (!media) return HostResult::OpenFailed;
    media->frameReader->QueueRead({sample->fileOffset, ClampDVSampleSize(sample->size, mVideo.codec), *frame,
                                   request.frameTime, format, mVideo.PixelAspect()});
    return HostResult::Ok;
}

HostResult QTNativeReader::CancelAsyncIO(const imSourceVideoRec& /*request*/)
{
    return HostResult::Ok;
}

HostResult QTNativeReader::StopAsyncIO()
{
    Importer::RecursiveLock lock(mReaderLock);
    const auto media = mOpenMedia;
    lock.Unlock();
    if (media) media->frameReader->WaitForPendingReads();
    return HostResult::Ok;
}

} // namespace Tarquil
