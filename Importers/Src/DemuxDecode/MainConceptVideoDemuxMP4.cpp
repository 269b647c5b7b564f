#include "MainConceptVideoDemuxMP4.h"

#include "AnnexB.h"
#include "Diagnostics.h"
#include "H264Parser.h"

#include <Halvic/VendorCallbacks.h>
#include <Quorn/PathUtils.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace tovrin {
namespace {

using BitstreamUtils::ByteSpan;
using CodecSDK::SeekKind;
using CodecSDK::StreamType;

constexpr uint32_t kRingCapacity = 192 << 20;
constexpr uint32_t kRingLookAhead = 24 << 20;
constexpr size_t kFirstSampleBufferBytes = 1 << 20;

constexpr uint16_t kLeastBitDepth = 8;
constexpr uint16_t kMostHardwareBitDepth = 10;
constexpr size_t kShortestPictureBytes = 7;
constexpr size_t kSoundHeaderBytes = 7;
constexpr size_t kUnitLengthBytes = 4;
constexpr uint8_t kLongStartCode[] = {0, 0, 0, 1};
constexpr uint8_t kX264Signature[] = {0xdc, 0x45, 0xe9, 0xbd, 0xe6, 0xd9, 0x48, 0xb7,
                                      0x96, 0x2c, 0xd8, 0x20, 0xd9, 0x23, 0xee, 0xef};

std::optional<FourCC> VideoCodecOf(StreamType type)
{
    switch (type) {
    case StreamType::H264: return "AVC "_fourcc;
    case StreamType::HEVC: return "HEVC"_fourcc;
    case StreamType::MPEG4Visual: return "MP4V"_fourcc;
    default: return std::nullopt;
    }
}

void ReadHEVCBitDepth(ByteSpan configuration, VideoStreamInfo& coded)
{
    constexpr size_t kChromaFormat = 16;
    constexpr size_t kLumaDepth = 17;
    constexpr size_t kChromaDepth = 18;
    constexpr uint8_t kFormatMask = 3;
    constexpr uint8_t kDepthMask = 7;

    if (configuration.size() <= kChromaDepth) return;
    const int extraBits = configuration[kLumaDepth] & kDepthMask;
    if (extraBits == (configuration[kChromaDepth] & kDepthMask)) coded.bitDepth = kLeastBitDepth + extraBits;
    coded.chromaFormat =
        std::max<uint16_t>(configuration[kChromaFormat] & kFormatMask, BitstreamUtils::kChroma420);
}

uint16_t DpbHintOf(const BitstreamUtils::H264SequenceInfo& sequence)
{
    constexpr uint16_t kWithoutRestriction = 4;
    constexpr uint32_t kMostHint = 8;
    constexpr uint32_t kMostLegalOrderBits = 12;

    if (sequence.vui.max_dec_frame_buffering == 0) return kWithoutRestriction;
    const uint32_t orderBits = sequence.log2_max_pic_order_cnt_lsb_minus4;
    return orderBits > kMostLegalOrderBits ? 0 : std::min(orderBits, kMostHint);
}

void ParseH264BitDepth(ByteSpan header, VideoStreamInfo& coded)
{
    using namespace BitstreamUtils;
    const std::vector<NalUnit> units = FindAvcNalUnits(header);
    const auto set = std::ranges::find(units, AvcNal::kSPS, &NalUnit::type);
    H264Parser::Impl parser;
    if (set == units.end() || !parser.Parse(set->payload.subspan(1))) return;

    const H264SequenceInfo& sequence = parser.GetSequenceInfo();
    coded.bitDepth = kLeastBitDepth + sequence.bit_depth_luma_minus8;
    coded.chromaFormat = sequence.GetChromaFormat();
    coded.dpbHint = DpbHintOf(sequence);
    coded.hasCropping = parser.HasCropping();
    coded.isInterlaced = parser.IsInterlaced();
    // The parser's cropped height would make 1,084 lines of 1080i.
    coded.width = sequence.GetDisplaySize().width;
    coded.height = sequence.GetDisplaySize().height;
}

// Gives the unit's first bytes the length of the rest.
void WriteUnitLength(std::span<uint8_t> unit)
{
    size_t length = unit.size() - kUnitLengthBytes;
    for (size_t i = kUnitLengthBytes; i-- > 0; length >>= CHAR_BIT)
        unit[i] = static_cast<uint8_t>(length);
}

} // namespace

// ---- Opening

MainConceptVideoDemuxMP4::MainConceptVideoDemuxMP4(std::u16string path) : mPath(std::move(path))
{
    try {
        MakeOutput<&MainConceptVideoDemuxMP4::OnVideoSample>(mVideo);
        MakeOutput<&MainConceptVideoDemuxMP4::OnAudioSample>(mAudio);
    } catch (...) {
        LogException();
    }
}

template <auto kReceive>
void MainConceptVideoDemuxMP4::MakeOutput(Track& track)
{
    track.output = BufstreamFifoAdapter::Create(kRingCapacity, kRingLookAhead, this);
    if (!track.output) return;
    track.output->writer.auxiliaryInfo = OnSampleInfo;
    track.output->writer.copyBytes = [](bufstream* output, uint8_t* bytes, uint32_t count) {
        return (static_cast<MainConceptVideoDemuxMP4*>(output->owner)->*kReceive)({bytes, count});
    };
}

VideoStatus MainConceptVideoDemuxMP4::Open(const MPEGDecodeOptions& options,
                                           const CodecSDK::FileAccess* access)
{
    for (Track* track : {&mVideo, &mAudio})
        *track = {.output = std::move(track->output)};
    if (!options.enabled) return VideoStatus::Ok;

    mHighBitDepthAllowed = options.decodeMode == Importer::DecoderPath::VendorSoftware;
    SetKeepAllSamples(true);
    if (!OpenFile(access) || !ChooseStreams(options)) return VideoStatus::Failed;
    if (!AddParser(mVideo) || !AddParser(mAudio) || !ReadPictureFormat()) return VideoStatus::Failed;
    if (IsMPEG4Visual() && mCoded.header.empty() && options.extraData)
        mCoded.header.assign(options.extraData, options.extraData + options.extraDataSize);

    mFixFrameDataEnabled = options.fixFrameData;
    videoSamples = GrowableSampleBuffer::Create(kFirstSampleBufferBytes);
    return videoSamples ? VideoStatus::Ok : VideoStatus::OutOfMemory;
}

bool MainConceptVideoDemuxMP4::OpenFile(const CodecSDK::FileAccess* access)
{
    mDemuxer = CodecSDK::MP4Demuxer::Create(Halvic::GetMCCallbacks(Halvic::CallbackKind::General), access);
    if (!mDemuxer) return false;
    if (Quorn::PathUtils::IsNormalizedPath(mPath)) mPath = Quorn::PathUtils::Win::StripUNC(mPath);
    if (!mDemuxer->Open(zebcore::string::UTF16to8(mPath))) {
        IMPORTER_TRACE(kEngineTrace, 6, "Error: demuxer can't open input file ", mPath);
        return false;
    }
    if (mDemuxer->GetStreamCount() > 0) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "Error: demuxer can't get info from input file.");
    return false;
}

// Of each kind the last stream is taken, but the search ends at video that isn't allowed.
bool MainConceptVideoDemuxMP4::ChooseStreams(const MPEGDecodeOptions& options)
{
    for (int32_t index = 0; index < mDemuxer->GetStreamCount(); ++index) {
        const std::optional<CodecSDK::StreamInfo> info = mDemuxer->DescribeStream(index);
        if (!info) {
            IMPORTER_TRACE(kEngineTrace, 5, "Error: DemuxGetStreamInfo failed");
            return false;
        }
        if (info->type == StreamType::HEVC && !options.allowHEVC) break;
        if (info->type == StreamType::MPEG4Visual && !options.allowMPEG4Visual) break;
        const bool isVideo = VideoCodecOf(info->type).has_value();
        if (!isVideo && !IsAAC(info->type)) continue;
        Track& track = isVideo ? mVideo : mAudio;
        track.index = index;
        track.info = *info;
    }
    if (mVideo.index != kNone) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "HW Decode not possible, falling back to software");
    return false;
}

bool MainConceptVideoDemuxMP4::AddParser(Track& track)
{
    if (track.index == kNone) return true;
    track.parser = mDemuxer->NewParser();
    if (track.parser <= 0) {
        IMPORTER_TRACE(kEngineTrace, 5, "Error: mp4DemuxNewParser failed");
        return &track == &mAudio; // the pictures can do without the sound
    }
    if (track.output && mDemuxer->AddStream(track.parser, track.index, track.output->writer)) return true;
    IMPORTER_TRACE(kEngineTrace, 5, "Error: mp4DemuxAddStream failed");
    return false;
}

bool MainConceptVideoDemuxMP4::ReadPictureFormat()
{
    const CodecSDK::StreamInfo& stream = mVideo.info;
    mCoded = {.codec = *VideoCodecOf(stream.type), .header = {stream.header.begin(), stream.header.end()}};
    if (IsHEVC())
        ReadHEVCBitDepth(stream.hevcConfiguration, mCoded);
    else if (IsMPEG4Visual())
        mCoded.bitDepth = kLeastBitDepth;
    else
        ParseH264BitDepth(stream.header, mCoded);

    if (mCoded.bitDepth == 0) {
        IMPORTER_TRACE(kEngineTrace, 5, "Unable to find H.264 bit depth of media");
        return false;
    }
    if (mCoded.bitDepth <= kMostHardwareBitDepth || mHighBitDepthAllowed) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "HW does not support > 10 bit decode");
    return false;
}

// ---- Descriptions

VideoStatus MainConceptVideoDemuxMP4::GetStreamInfo(VideoStreamInfo& info)
{
    if (IsFailure(SeekToStart()) || DemuxStep(Stream::Video) <= 0 || !mVideo.info.video)
        return VideoStatus::Failed;
    mHasEncoderSignature =
        videoSamples && !std::ranges::search(videoSamples->Bytes(), kX264Signature).empty();

    const CodecSDK::VideoFormat& format = *mVideo.info.video;
    info = mCoded;
    info.frameDuration = format.frameDuration;
    info.aspectNumerator = format.aspectNumerator;
    info.aspectDenominator = format.aspectDenominator;
    info.hasCropping = mCoded.hasCropping && (mCoded.width > format.width || mCoded.height > format.height);
    if (info.hasCropping) {
        IMPORTER_TRACE(kEngineTrace, 6, "Cropping Info Found for this file - Updating Width to ", info.width,
                       " Height to ", info.height);
    } else {
        info.width = format.width;
        info.height = format.height;
    }
    const bool isUsable = mHighBitDepthAllowed || (format.flags & CodecSDK::VideoFormat::kHasHeader);
    return isUsable ? VideoStatus::Ok : VideoStatus::Unavailable;
}

VideoStatus MainConceptVideoDemuxMP4::GetAudioFormat(AudioStreamFormat& format)
{
    if (mAudio.parser <= 0) return VideoStatus::Ok;
    mAudioSampleTable = mDemuxer->GetSampleTable(mAudio.parser);
    if (!mAudio.info.audio) {
        IMPORTER_TRACE(kEngineTrace, 5, "Error: audioFormat failed");
        return VideoStatus::Unavailable;
    }
    const int64_t rate = mAudio.info.audio->sampleRate;
    const int64_t packetTicks = mAudioSampleTable.empty() ? 0 : mAudioSampleTable.front().duration;
    format = {.streamType = mAudio.info.type,
              .length = std::llround(static_cast<double>(rate) * mAudio.info.duration),
              .samplesPerPacket = rate * packetTicks / CodecSDK::kDemuxerTicksPerSecond,
              .samples = *mAudio.info.audio};
    return VideoStatus::Ok;
}

int64_t MainConceptVideoDemuxMP4::GetAudioSampleValue(int64_t index) const
{
    return index >= 0 && index < std::ssize(mAudioSampleTable) ? mAudioSampleTable[index].position : -1;
}

// ---- Seeking

std::optional<CodecSDK::SeekAnswer> MainConceptVideoDemuxMP4::Ask(const Track& track, SeekKind kind,
                                                                  uint64_t target)
{
    return mDemuxer ? mDemuxer->Seek(track.parser, kind, target) : std::nullopt;
}

bool MainConceptVideoDemuxMP4::Seek(int64_t packet)
{
    if (Ask(mAudio, SeekKind::Move, std::max<int64_t>(packet, 0))) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "mp4DemuxSeek error");
    return false;
}

CodingIndex MainConceptVideoDemuxMP4::SeekToFrame(DisplayIndex target)
{
    videoSamples.reset();
    const auto answer = Ask(mVideo, SeekKind::Move, target.Get());
    return answer ? CodingIndex(answer->keyCodingIndex) : CodingIndex();
}

VideoStatus MainConceptVideoDemuxMP4::SeekToStart()
{
    return Ask(mVideo, SeekKind::Move, 0) ? VideoStatus::Ok : VideoStatus::Failed;
}

FrameGroup MainConceptVideoDemuxMP4::FindPreviousReferenceFrame(DisplayIndex target)
{
    if (target.Get() >= GetFrameCount()) return {};
    const auto next = FindKeyFrame(target, Direction::Forward);
    const DisplayIndex end(std::min(GetFrameCount(), next.value_or(DisplayIndex()).Get()) - 1);
    if (target.Get() == 0) return {target, next ? end : DisplayIndex()};

    const auto start = FindKeyFrame(target, Direction::Backward);
    if (!start) {
        IMPORTER_TRACE(kEngineTrace, 7, "Error finding previous reference to frame ", target);
        return {};
    }
    const bool isKey = FindKeyFrame(DisplayIndex(target.Get() - 1), Direction::Forward) == target;
    return {isKey ? target : *start, end};
}

std::optional<DisplayIndex> MainConceptVideoDemuxMP4::FindKeyFrame(DisplayIndex frame, Direction direction)
{
    const SeekKind kind = direction == Direction::Forward ? SeekKind::FindNextKey : SeekKind::FindPreviousKey;
    const auto answer = Ask(mVideo, kind, frame.Get());
    return answer ? std::optional(DisplayIndex(answer->keyFrame)) : std::nullopt;
}

std::optional<SampleLocation> MainConceptVideoDemuxMP4::SeekInfo(DisplayIndex target)
{
    const auto answer = Ask(mVideo, SeekKind::Describe, target.Get());
    if (!answer) {
        IMPORTER_TRACE(kEngineTrace, 5, "seekInfo failed. Target: ", target, " in file ", mPath);
        return std::nullopt;
    }
    if (answer->frame != target.Get()) {
        IMPORTER_TRACE(kEngineTrace, 5, "seekInfo target mismatch. Target: ", target, " Found ",
                       answer->frame, " in file ", mPath);
        return std::nullopt;
    }
    return SampleLocation{CodingIndex(answer->codingIndex), target, answer->fileOffset,
                          CodingIndex(answer->keyCodingIndex), DisplayIndex(answer->keyFrame)};
}

// ---- Reading

int32_t MainConceptVideoDemuxMP4::DemuxStep(Stream stream)
{
    return mDemuxer ? mDemuxer->Step((stream == Stream::Video ? mVideo : mAudio).parser) : -1;
}

VideoStatus MainConceptVideoDemuxMP4::ReadFrame(ReadMode mode)
{
    mReadMode = mode;
    mFrameComplete = mSampleLost = false;
    int32_t progress = 1;
    while (progress > 0 && !mFrameComplete)
        progress = DemuxStep(Stream::Video);
    mReadMode = ReadMode::KeepAll;

    if (progress <= 0) return progress == 0 ? VideoStatus::NothingDemultiplexed : VideoStatus::Failed;
    return mSampleLost ? VideoStatus::OutOfMemory : VideoStatus::Ok;
}

uint32_t MainConceptVideoDemuxMP4::OnVideoSample(std::span<uint8_t> sample)
{
    if (!videoSamples) return sample.size();
    const bool isReference = sample.size() >= kShortestPictureBytes && !IsNonReferencePicture(sample);
    const bool passes = mKeepAllSamples || mReadMode == ReadMode::KeepAll ||
                        (mReadMode == ReadMode::DropNonReference && isReference);
    mSamplePending = !passes;
    if (passes) {
        FixFrameData(sample);
        if (videoSamples->Append(sample) == Status::NoFrameBuffer) mSampleLost = true;
    }
    return sample.size();
}

uint32_t MainConceptVideoDemuxMP4::OnAudioSample(std::span<uint8_t> sample)
{
    if (!audioSamples) return 0;
    const bool holdsSound = sample.size() > kSoundHeaderBytes;
    return holdsSound && audioSamples->Append(sample) != Status::Ok ? 0 : sample.size();
}

int32_t MainConceptVideoDemuxMP4::OnSampleInfo(bufstream* output, uint32_t, CodecSDK::AuxiliaryID id,
                                               void* data, uint32_t size)
{
    constexpr uint8_t kCompletingFlags = 0x3c;
    const bool isSampleInfo =
        id == CodecSDK::AuxiliaryID::Sample && data && size == sizeof(CodecSDK::SampleInfo);
    if (isSampleInfo && (static_cast<const CodecSDK::SampleInfo*>(data)->flags & kCompletingFlags))
        static_cast<MainConceptVideoDemuxMP4*>(output->owner)->mFrameComplete = true;
    return 0;
}

bool MainConceptVideoDemuxMP4::IsNonReferencePicture(std::span<const uint8_t> sample) const
{
    constexpr uint8_t kReferenceMask = 0x60;
    using namespace BitstreamUtils::AvcNal;
    return !IsHEVC() && sample.size() > kUnitLengthBytes &&
           (sample[kUnitLengthBytes] & (kReferenceMask | kTypeMask)) == kSlice;
}

// An encoder that does this does it from the first sample on, so a clean first sample ends the search.
void MainConceptVideoDemuxMP4::FixFrameData(std::span<uint8_t> sample)
{
    if (mKeepAllSamples || !mFixFrameDataEnabled || (std::exchange(mFixChecked, true) && !mFixFound)) return;

    std::span<uint8_t> rest = sample;
    while (true) {
        // A later unit begins with the start code that was just found.
        const size_t from = rest.size() < sample.size() ? kUnitLengthBytes : 0;
        const auto next = std::ranges::search(rest.subspan(from), kLongStartCode);
        const auto unitBytes = static_cast<size_t>(next.begin() - rest.begin());
        if (next.empty() || unitBytes <= kUnitLengthBytes) break;
        WriteUnitLength(rest.first(unitBytes));
        rest = rest.subspan(unitBytes);
        mFixFound = true;
        IMPORTER_TRACE(kEngineTrace, 8, "Fixing Frame Data for decoder");
    }
    if (rest.size() < sample.size()) WriteUnitLength(rest);
}

} // namespace tovrin
