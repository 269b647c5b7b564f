/*
 * Reads a PCM track's samples from the file and hands the host one buffer of floats per output
 * channel. Open must come first: it takes the format, the chunk ranges and the number of frames
 * the file already holds. After that, each GetAudio call trims the request to those frames, opens
 * the file if needed, and walks the ranges, fetching and converting one piece at a time. A piece
 * comes from the aggregated reader shared by the file's streams or, when that declines, from a
 * sector-aligned read of its own. Quiet drops the file handle and the buffers but keeps all that
 * Open learned, so a later GetAudio can simply resume.
 */
#include "QTNativeAudioTrackReader.h"

#include "AudioKernelDispatch.h"
#include "Diagnostics.h"
#include "SectorRange.h"

#include <zebcore/FileSupport.h>
#include <zebcore/FileUtils.h>
#include <zebcore/Strings.h>

#include <algorithm>
#include <numeric>

namespace Importer {
namespace {

constexpr char kGetAudioName[] = "QTNativeAudioTrackReader::GetAudio";
constexpr uint32_t kPaddedSampleBits = 32;

struct TrackFormat {
    FourCC code;
    SampleFormat format;
    AudioSampleType hostType;
};

// Big-endian floats are reported to the host as plain Float32 and Float64, while big-endian
// integers have host types of their own.
constexpr TrackFormat kTrackFormats[] = {
    {"raw "_fourcc, SampleFormat::Unsigned8, AudioSampleType::Unsigned8},
    {"twos"_fourcc, SampleFormat::Signed8, AudioSampleType::Signed8},
    {"16le"_fourcc, SampleFormat::Signed16, AudioSampleType::Signed16},
    {"42ni"_fourcc, SampleFormat::Signed24, AudioSampleType::Signed24},
    {"23ni"_fourcc, SampleFormat::Signed32, AudioSampleType::Signed32},
    {"23lf"_fourcc, SampleFormat::Float32, AudioSampleType::Float32},
    {"46lf"_fourcc, SampleFormat::Float64, AudioSampleType::Float64},
    {"16be"_fourcc, SampleFormat::Signed16BigEndian, AudioSampleType::Signed16BigEndian},
    {"in24"_fourcc, SampleFormat::Signed24BigEndian, AudioSampleType::Signed24BigEndian},
    {"in32"_fourcc, SampleFormat::Signed32BigEndian, AudioSampleType::Signed32BigEndian},
    {"fl32"_fourcc, SampleFormat::Float32BigEndian, AudioSampleType::Float32},
    {"fl64"_fourcc, SampleFormat::Float64BigEndian, AudioSampleType::Float64},
};

TrackFormat TrackFormatOf(FourCC code)
{
    const auto* found = std::ranges::find(kTrackFormats, code, &TrackFormat::code);
    if (found != std::end(kTrackFormats)) return *found;
    // Unsupported has no sample size, so the frame size becomes 0 and Open refuses the track.
    return {code, SampleFormat::Unsupported, AudioSampleType::Other};
}

// The last range whose key is not above the value, or else the first. There must be one.
auto RangeAt(const QT::AudioRanges& ranges, uint64_t value, uint64_t QT::AudioRange::* key)
{
    // The ranges must be sorted by this key. With first frames 0, 100 and 200, the value 150 finds
    // 200 as the next range and so answers the one at 100.
    const auto next = std::ranges::upper_bound(ranges, value, {}, key);
    return next == ranges.begin() ? next : std::prev(next);
}

uint64_t EndOf(const QT::AudioRange& range)
{
    return range.firstFrame + range.frameCount;
}

} // namespace

AudioSampleType GetSampleFormatCode(FourCC sampleFormat)
{
    return TrackFormatOf(sampleFormat).hostType;
}

QTNativeAudioTrackReader::~QTNativeAudioTrackReader()
{
    Quiet();
}

HostResult QTNativeAudioTrackReader::Open(std::u16string path, const QT::IQTTrack& track,
                                          std::optional<uint32_t> singleChannel, uint32_t streamCount)
{
    mPath = std::move(path);
    ReadDescription(track.GetDescription().sound, singleChannel);
    auto ranges = track.GetAudioRanges();
    // Besides refusing unknown formats, this keeps CountAvailableFrames from dividing by zero.
    if (!ranges || mBytesPerFrame == 0) return HostResult::NoAudioReader;
    mRanges = std::move(ranges.value);
    mAlignment =
        zebcore::utility::FileUtils::GetEfficientDiskBufferSizeFromPath(zebcore::string::UTF16to8(mPath));
    mSampleCount = track.GetAudioFrameCount();
    mAvailableFrames = CountAvailableFrames(track);

    mAggregatedReader = GetAggregatedReaderForFile(mPath, streamCount);
    if (mAggregatedReader) {
        mAggregatedReader->SetFileInfo(streamCount, mAlignment);
        mTrackIndex = static_cast<int32_t>(mAggregatedReader->AddTrack(mRanges, mBytesPerFrame));
    }
    return HostResult::Ok;
}

void QTNativeAudioTrackReader::ReadDescription(const QT::SoundDescription& sound,
                                               std::optional<uint32_t> singleChannel)
{
    // These 24-bit samples take up four bytes each, so they are read as 32-bit ones. A stereo
    // frame is then 8 bytes and not 6.
    const bool isPadded = sound.sampleFormat == "in24"_fourcc && sound.sampleSizeInBits == kPaddedSampleBits;
    mFormatCode = isPadded ? "in32"_fourcc : sound.sampleFormat;
    mFormat = TrackFormatOf(mFormatCode).format;
    mChannelCount = sound.channelCount;
    mSampleRate = sound.sampleRate;
    mBytesPerFrame = mChannelCount * BytesPerSample(mFormat);

    mHasChannelMap = sound.channelMap.has_value();
    // Only the list of outputs shrinks to one. mChannelCount and mBytesPerFrame still describe the
    // whole frame, since the reads must step over the other channels.
    if (singleChannel) {
        mSourceOfOutput = {static_cast<int32_t>(*singleChannel)};
        return;
    }
    mSourceOfOutput = sound.channelMap.value_or(QT::ChannelMap{});
    // A map that is too short gets outputs without a source, and one that is too long is cut to
    // the channel count.
    mSourceOfOutput.resize(mChannelCount, QT::kNoChannel);
    if (!mHasChannelMap) std::iota(mSourceOfOutput.begin(), mSourceOfOutput.end(), 0);
}

uint64_t QTNativeAudioTrackReader::CountAvailableFrames(const QT::IQTTrack& track) const
{
    const auto fileSize = zebcore::utility::FileUtils::GetFileSize(mPath);
    if (!track.IsSupportedAudioFormat() || mRanges.empty() || !fileSize) return mSampleCount;
    // A file of 1000 bytes holds 25 frames of a range that starts at byte 900 with 4 bytes per
    // frame. The inner minimum makes a range beyond the end count 0 instead of wrapping round.
    const auto framesInFile = [&](const QT::AudioRange& range) {
        return std::min(range.frameCount,
                        (*fileSize - std::min(*fileSize, range.fileOffset)) / mBytesPerFrame);
    };
    if (framesInFile(mRanges.back()) == mRanges.back().frameCount) return mSampleCount;

    // The last range in play order isn't wholly there, so the ranges are taken in file order to
    // find the one in which the file ends. The frames before that range and its own stored part
    // are what can be played.
    const auto stored = track.GetAudioRanges(QT::SampleOrder::Storage);
    if (!stored || stored.value.empty()) return mSampleCount;
    const QT::AudioRange& last = *RangeAt(stored.value, *fileSize, &QT::AudioRange::fileOffset);
    return std::min(mSampleCount, last.firstFrame + framesInFile(last));
}

HostResult QTNativeAudioTrackReader::GetAudio(const imImportAudioRec7& request)
{
    // The part of the request that has samples. A delayed track has none before its first range.
    const auto limit =
        static_cast<int64_t>(mRanges.empty() ? 0 : std::min(mAvailableFrames, EndOf(mRanges.back())));
    const int64_t position = std::min<int64_t>(request.position, limit);
    const int64_t count = request.frameCount;
    const int64_t end = std::min(position + count, limit);
    // If the samples start at frame 1000, a request for 200 frames from 900 gives first = 1000 and
    // end = 1100. All 200 frames are silenced, then 100 are written from output offset 100.
    const int64_t first = std::max<int64_t>(position, mRanges.empty() ? 0 : mRanges.front().firstFrame);

    if (first != position || end != position + count)
        for (float* output : std::span(request.buffers.Get(), mSourceOfOutput.size()))
            std::fill_n(output, count, 0.0f);
    if (first >= end) return HostResult::Ok;

    IMPORTER_TRACE(kAggregationTrace, 9, "Request for ", count, " from Track ", mTrackIndex);
    if (const HostResult result = OpenFile(); result != HostResult::Ok) return result;
    return ReadRanges(first, end, request.buffers, first - position);
}

HostResult QTNativeAudioTrackReader::OpenFile()
{
    if (!mFile.IsOpen() &&
        mFile.Create(mPath, Quorn::Access::Read, Quorn::Sharing::ReadWrite, Quorn::Disposition::OpenExisting,
                     Quorn::Buffering::Unbuffered, false) != Status::Ok)
        return HostResult::OpenFailed;
    // The size is measured once and kept until Quiet, so a file that has grown is measured anew
    // after that. A size of 0 also means unmeasured, so an empty file is tried again at the next
    // request.
    if (mFileSize == 0) mFileSize = zebcore::filesupport::File(mPath).Size();
    return mFileSize == 0 ? HostResult::NoAudioReader : HostResult::Ok;
}

// The ranges go in the track's time, which needn't be the file's order: a movie that was edited and saved in
// place has the chunks that it gained at the end of the file, wherever they play.
HostResult QTNativeAudioTrackReader::ReadRanges(uint64_t first, uint64_t end, float* const* outputs,
                                                size_t outputOffset)
{
    uint64_t frame = first;
    for (auto range = RangeAt(mRanges, first, &QT::AudioRange::firstFrame);
         frame < end && range != mRanges.end(); ++range) {
        const uint64_t location = range->fileOffset + (frame - range->firstFrame) * mBytesPerFrame;
        // The piece ends with the range or the request, whichever is first. If a range holds
        // frames 100 to 199, a request for 150 up to 250 takes 50 frames from it, starting 50
        // frames into its bytes, and goes on at 200. The lower bound keeps the subtraction from
        // wrapping when a range ends before the current frame.
        const uint64_t frames = std::clamp(EndOf(*range), frame, end) - frame;
        if (frames == 0) {
            ReportAssertion(
                {"QTNativeAudioTrackReader"}, kGetAudioName, "framesInThisRange > 0",
                Concatenate("frameInThisRange = ", frames, " and TotalRanges = ", mRanges.size()));
            continue;
        }
        // The bytes lie in mReadBuffer, which the next ReadBytes overwrites, so they must be
        // converted before the loop moves on.
        const uint8_t* bytes = ReadBytes(location, frames * mBytesPerFrame);
        if (!bytes) return HostResult::ReadFailed;
        ConvertSamples(bytes, outputs, outputOffset + (frame - first), frames);
        frame += frames;
    }
    return HostResult::Ok;
}

// Null unless all could be read.
const uint8_t* QTNativeAudioTrackReader::ReadBytes(uint64_t offset, size_t size)
{
    const SectorRange range(offset, size, mAlignment);
    // The buffer has room for the widened range even if the aggregated read succeeds, so the
    // fallback can use it as it is. It is replaced only when a larger one is needed.
    if (!mReadBuffer || mReadBuffer->Size() < range.length)
        mReadBuffer = std::make_unique<zebcore::allocator::RecycledMemory>(range.length);
    const std::span<uint8_t> buffer = mReadBuffer->Bytes();
    if (mAggregatedReader &&
        mAggregatedReader->AggregatedRead(mFile, buffer.first(size), mTrackIndex, offset, mFileSize))
        return buffer.data();

    IMPORTER_TRACE(kAggregationTrace, 8, "Non-aggregated read ", range.start, " Track ", mTrackIndex);
    if (mFile.SetFilePointer(range.start) != Status::Ok) return nullptr;
    const Quorn::Transfer transfer = mFile.Read(buffer.first(range.length));
    // A read that the end of the file cuts short is still good if it covers the requested bytes.
    // These start range.lead bytes into the buffer, whereas an aggregated read puts them at its
    // start.
    const bool isRead = transfer.status == Status::Ok && range.IsCoveredBy(transfer.byteCount);
    return isRead ? buffer.data() + range.lead : nullptr;
}

void QTNativeAudioTrackReader::ConvertSamples(const uint8_t* source, float* const* outputs,
                                              size_t outputOffset, size_t frames) const
{
    for (size_t i = 0; i < mSourceOfOutput.size(); ++i) {
        float* output = outputs[i] + outputOffset;
        // As an unsigned number, a negative entry is larger than any channel count, so this one
        // comparison catches it together with a channel the track lacks.
        const auto channel = static_cast<uint32_t>(mSourceOfOutput[i]);
        if (channel >= mChannelCount)
            std::fill_n(output, frames, 0.0f);
        else if (mChannelCount == 1)
            AudioKernelDispatch::Convert(mFormat, output, source, frames);
        else
            ConvertSamplesOneByOne(mFormat, output, source + channel * BytesPerSample(mFormat), frames,
                                   mBytesPerFrame);
    }
}

void QTNativeAudioTrackReader::Quiet()
{
    mFile.Close();
    mFileSize = 0;
    mReadBuffer.reset();
    // The blocks belong to all streams of the file, so this drops them for the others too. The
    // reader and mTrackIndex stay, and later reads can be aggregated again.
    if (mAggregatedReader) mAggregatedReader->ReleaseCachedBuffers();
}

} // namespace Importer
