/*
 * Opens an MP4 or QuickTime file with the SDK's demultiplexer, chooses a video and a sound stream,
 * and delivers their samples to the installed buffers. Open comes first and goes from file to
 * streams, parsers and picture format. Samples aren't returned by a call: while DemuxStep runs,
 * the SDK calls the functions installed by MakeOutput, which append to videoSamples or
 * audioSamples and set the flags that ReadFrame loops on. Seeks and questions about frames go
 * through Ask, whose request record also carries the answers.
 */
#include "MainConceptVideoDemuxMP4.h"

#include "AnnexB.h"
#include "Diagnostics.h"
#include "H264Parser.h"

#include <Halvic/VendorCallbacks.h>
#include <Quorn/PathUtils.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <utility>

namespace tovrin {
namespace {

using BitstreamUtils::ByteSpan;
using CodecSDK::StreamType;

namespace MP4Demux = CodecSDK::MP4Demux;

// 192 MiB, with 24 MiB of look-ahead, for each of the two tracks' outputs.
constexpr uint32_t kRingCapacity = 192 << 20;
constexpr uint32_t kRingLookAhead = 24 << 20;
constexpr size_t kFirstSampleBufferBytes = 1 << 20;

constexpr uint16_t kLeastBitDepth = 8;
constexpr uint16_t kMostHardwareBitDepth = 10;
constexpr size_t kShortestPictureBytes = 7;
constexpr size_t kSoundHeaderBytes = 7;
constexpr size_t kUnitLengthBytes = 4;
constexpr uint8_t kLongStartCode[] = {0, 0, 0, 1};
constexpr uint32_t kNoDescriptionFlags = 0;

// The numbers that the demultiplexer and its parsers are set up with; what they mean is the library's own.
constexpr uint32_t kSetOptionFunction = 0x1003;
constexpr uint32_t kSampleInfoOption = 0x201;
constexpr uint32_t kSampleInfoOptionValue = 1;
constexpr uint32_t kLookedUpFunction = 0x201;
constexpr size_t kPictureParserBytes[] = {5, 6, 8, 9};
constexpr size_t kSoundParserBytes[] = {5, 9};

constexpr uint8_t kX264Signature[] = {0xdc, 0x45, 0xe9, 0xbd, 0xe6, 0xd9, 0x48, 0xb7,
                                      0x96, 0x2c, 0xd8, 0x20, 0xd9, 0x23, 0xee, 0xef};

// No codec also means "not video" to ChooseStreams, so a type added here becomes eligible as the
// video stream.
std::optional<FourCC> VideoCodecOf(StreamType type)
{
    switch (type) {
    case StreamType::H264: return "AVC "_fourcc;
    case StreamType::HEVC: return "HEVC"_fourcc;
    case StreamType::MPEG4Visual: return "MP4V"_fourcc;
    default: return std::nullopt;
    }
}

// The SDK gives the configuration record by its address alone; the fields read lie within its fixed part.
void ReadHEVCBitDepth(const uint8_t* configuration, VideoStreamInfo& coded)
{
    constexpr size_t kChromaFormat = 16;
    constexpr size_t kLumaDepth = 17;
    constexpr size_t kChromaDepth = 18;
    constexpr uint8_t kFormatMask = 3;
    constexpr uint8_t kDepthMask = 7;

    if (!configuration) return;
    const int extraBits = configuration[kLumaDepth] & kDepthMask;
    // The fields hold the depth above 8, so 2 in both gives 10 bits. When luma and chroma differ,
    // the depth stays 0 and ReadPictureFormat refuses the file.
    if (extraBits == (configuration[kChromaDepth] & kDepthMask)) coded.bitDepth = kLeastBitDepth + extraBits;
    // Monochrome, which is 0, is raised to 4:2:0.
    coded.chromaFormat =
        std::max<uint16_t>(configuration[kChromaFormat] & kFormatMask, BitstreamUtils::kChroma420);
}

CodecSDK::ParserSettings ParserSettingsWith(std::span<const size_t> setBytes)
{
    CodecSDK::ParserSettings settings{};
    for (const size_t byte : setBytes)
        settings[byte] = 1;
    return settings;
}

// Room for one packet of any sound that the audio decoder reads: AAC decodes to 1,024 frames, twice that with
// spectral band replication, and MPEG audio to 1,152 at most.
constexpr int64_t kLongestPacketFrames = 2048;

// The most frequent step between the packets' positions. A sound of a packet or two, whose priming is heard
// where the next packet is, has none, and its packets are taken to be as long as they can be.
int64_t UsualStep(const std::vector<int64_t>& positions)
{
    std::map<int64_t, size_t> steps;
    // Positions 0, 1024, 2048, 2048, 3072 give the step 1024 three times; the repeated position
    // counts for nothing.
    for (size_t i = 1; i < positions.size(); ++i)
        if (positions[i] > positions[i - 1]) ++steps[positions[i] - positions[i - 1]];
    // The map is sorted and max_element keeps the first of equals, so a tie goes to the shorter
    // step.
    const auto usual = std::ranges::max_element(steps, {}, &std::pair<const int64_t, size_t>::second);
    return usual == steps.end() ? kLongestPacketFrames : usual->first;
}

// Rounds to the nearest sample frame. Division truncates towards zero, so the half is added with
// the sign of the time: 2.6 frames become 3 and -2.6 become -3. The product of ticks and rate must
// fit in 64 bits.
int64_t FrameOfTime(int64_t ticks, int64_t rate)
{
    const int64_t scaled = ticks * rate;
    const int64_t half = CodecSDK::kDemuxerTicksPerSecond / 2;
    return (scaled >= 0 ? scaled + half : scaled - half) / CodecSDK::kDemuxerTicksPerSecond;
}

// A stream that states no frame buffering gets 4. Otherwise the picture order field decides: 6
// gives 6, 10 is held to 8, and 13, which is more than H.264 allows, gives 0.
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
    // Without a parameter set that parses, the bit depth stays 0, by which ReadPictureFormat knows
    // that nothing was found. The byte left out is the unit's own header.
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
    // The length is written with its highest byte first: a unit of 260 bytes gets 0, 0, 1, 0 for
    // the 256 that follow. The unit must have at least four bytes, or the subtraction wraps
    // around.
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
        // The object is still constructed; a track left without an output makes AddStream fail
        // later, and Open with it.
        LogException();
    }
}

template <auto kReceive>
void MainConceptVideoDemuxMP4::MakeOutput(Track& track)
{
    // The callbacks get back to this object through the owner pointer, so it must stay at its
    // address while the outputs are in use.
    track.output = BufstreamFifoAdapter::Create(kRingCapacity, kRingLookAhead, this);
    if (!track.output) return;
    track.output->writer.auxiliaryInfo = OnSampleInfo;
    // The receiving method is a template argument, not a capture, which lets the lambda convert to
    // a plain function pointer.
    track.output->writer.copyBytes = [](bufstream* output, uint8_t* bytes, uint32_t count) {
        return (static_cast<MainConceptVideoDemuxMP4*>(output->owner)->*kReceive)({bytes, count});
    };
}

void MainConceptVideoDemuxMP4::FreeDemuxer::operator()(Demuxer* demuxer) const
{
    MP4Demux::Free(demuxer);
}

// The parsers go first, then the file is closed; the demultiplexer itself is freed afterwards,
// when the member mDemuxer is destroyed.
MainConceptVideoDemuxMP4::~MainConceptVideoDemuxMP4()
{
    if (!mDemuxer) return;
    for (const Track* track : {&mVideo, &mAudio})
        if (track->parser > 0) MP4Demux::FreeParser(mDemuxer.get(), track->parser);
    MP4Demux::CloseFile(mDemuxer.get());
}

VideoStatus MainConceptVideoDemuxMP4::Open(const MPEGDecodeOptions& options,
                                           const CodecSDK::FileAccess* access)
{
    mSettings = {};
    mFileInfo = {};
    for (Track* track : {&mVideo, &mAudio})
        *track = {.output = std::move(track->output)};
    if (access) {
        // The settings point to this copy, so the caller's own record isn't needed after Open.
        mFileAccess = *access;
        mSettings.fileAccess = &mFileAccess;
    }
    // A disabled instance succeeds without opening the file. With no demultiplexer, Ask then
    // answers nothing and DemuxStep gives -1.
    if (!options.enabled) return VideoStatus::Ok;

    if (!OpenFile() || !ChooseStreams(options)) return VideoStatus::Failed;
    // Has to be set before ReadPictureFormat, which checks the bit depth against it.
    mHighBitDepthAllowed = options.decodeMode == Importer::DecoderPath::VendorSoftware;
    SetKeepAllSamples(true);
    if (!AddParsers() || !ReadPictureFormat()) return VideoStatus::Failed;
    if (IsMPEG4Visual() && mCoded.header.empty() && options.extraData && options.extraDataSize)
        mCoded.header.assign(options.extraData, options.extraData + options.extraDataSize);

    mFixFrameDataEnabled = options.fixFrameData;
    // Only the video buffer is made here; until somebody installs audioSamples, OnAudioSample
    // takes nothing.
    videoSamples = GrowableSampleBuffer::Create(kFirstSampleBufferBytes);
    return videoSamples ? VideoStatus::Ok : VideoStatus::OutOfMemory;
}

bool MainConceptVideoDemuxMP4::OpenFile()
{
    mDemuxer.reset(MP4Demux::Create(Halvic::GetMCCallbacks(Halvic::CallbackKind::General), 0, &mSettings));
    if (!mDemuxer) return false;
    if (auto* setOption =
            reinterpret_cast<MP4Demux::OptionFunction*>(MP4Demux::GetFunction(kSetOptionFunction)))
        setOption(mDemuxer.get(), kSampleInfoOption, &kSampleInfoOptionValue);
    std::ignore = MP4Demux::GetFunction(kLookedUpFunction);

    if (Quorn::PathUtils::IsNormalizedPath(mPath)) mPath = Quorn::PathUtils::Win::StripUNC(mPath);
    if (MP4Demux::OpenFile(mDemuxer.get(), 0, zebcore::string::UTF16to8(mPath).c_str()) != 0) {
        IMPORTER_TRACE(kEngineTrace, 6, "Error: demuxer can't open input file ", mPath);
        return false;
    }
    if (MP4Demux::GetFileInfo(mDemuxer.get(), &mFileInfo) == 0) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "Error: demuxer can't get info from input file.");
    return false;
}

// Of each kind the last stream is taken, but the search ends at video that isn't allowed.
bool MainConceptVideoDemuxMP4::ChooseStreams(const MPEGDecodeOptions& options)
{
    for (int32_t index = 0; index < mFileInfo.streamCount; ++index) {
        CodecSDK::DemuxerStreamInfo info;
        if (MP4Demux::GetStreamInfo(mDemuxer.get(), &info, index) != 0) {
            IMPORTER_TRACE(kEngineTrace, 5, "Error: DemuxGetStreamInfo failed");
            return false;
        }
        // Streams after the refused one aren't looked at. With H.264 first, HEVC second and sound
        // third, the H.264 is used without the sound; with HEVC first, no video is found and Open
        // fails.
        if (info.type == StreamType::HEVC && !options.allowHEVC) break;
        if (info.type == StreamType::MPEG4Visual && !options.allowMPEG4Visual) break;
        const bool isVideo = VideoCodecOf(info.type).has_value();
        if (!isVideo && !IsAAC(info.type)) continue;
        Track& track = isVideo ? mVideo : mAudio;
        track.index = index;
        track.info = info;
    }
    if (mVideo.index != kNone) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "HW Decode not possible, falling back to software");
    return false;
}

bool MainConceptVideoDemuxMP4::AddParsers()
{
    const CodecSDK::ParserSettings forPictures = ParserSettingsWith(kPictureParserBytes);
    const CodecSDK::ParserSettings forSound = ParserSettingsWith(kSoundParserBytes);
    if (mVideo.index != kNone) mVideo.parser = MP4Demux::NewParser(mDemuxer.get(), &forPictures);
    if (mAudio.index != kNone) mAudio.parser = MP4Demux::NewParser(mDemuxer.get(), &forSound);
    // One parser is enough to go on. A track whose parser couldn't be made is passed over by
    // AddStream, so a file can open without its sound.
    if (mVideo.parser <= 0 && mAudio.parser <= 0) {
        IMPORTER_TRACE(kEngineTrace, 5, "Error: mp4DemuxNewParser failed");
        return false;
    }
    return AddStream(mVideo) && AddStream(mAudio);
}

bool MainConceptVideoDemuxMP4::AddStream(Track& track)
{
    // Also the way for a file without sound, so a track without a parser counts as success.
    if (track.parser <= 0) return true;
    track.settings = {.streamIndex = static_cast<uint32_t>(track.index),
                      .output = track.output ? &track.output->writer : nullptr};
    if (track.output && MP4Demux::AddStream(mDemuxer.get(), track.parser, &track.settings) == 0) return true;
    IMPORTER_TRACE(kEngineTrace, 5, "Error: mp4DemuxAddStream failed");
    return false;
}

const CodecSDK::VideoFormat* MainConceptVideoDemuxMP4::PictureFormat() const
{
    return static_cast<const CodecSDK::VideoFormat*>(mVideo.info.format.Get());
}

const CodecSDK::AudioFormat* MainConceptVideoDemuxMP4::SoundFormat() const
{
    return static_cast<const CodecSDK::AudioFormat*>(mAudio.info.format.Get());
}

bool MainConceptVideoDemuxMP4::ReadPictureFormat()
{
    const std::span<const uint8_t> header = mVideo.Header();
    // The codec is dereferenced unchecked because ChooseStreams puts only types that have one into
    // mVideo.
    mCoded = {.codec = *VideoCodecOf(mVideo.Type()), .header = {header.begin(), header.end()}};
    if (IsHEVC())
        ReadHEVCBitDepth(mVideo.info.hevcConfiguration, mCoded);
    else if (IsMPEG4Visual())
        mCoded.bitDepth = kLeastBitDepth;
    else
        ParseH264BitDepth(header, mCoded);

    // Each of the readers above leaves 0 when it finds no usable depth, for HEVC as well as H.264.
    if (mCoded.bitDepth == 0) {
        IMPORTER_TRACE(kEngineTrace, 5, "Unable to find H.264 bit depth of media");
        return false;
    }
    // A 10-bit stream passes in any mode, a 12-bit one only when Open was asked for the vendor's
    // software decoder.
    if (mCoded.bitDepth <= kMostHardwareBitDepth || mHighBitDepthAllowed) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "HW does not support > 10 bit decode");
    return false;
}

// ---- Descriptions

VideoStatus MainConceptVideoDemuxMP4::GetStreamInfo(VideoStreamInfo& info)
{
    // This reads from the file: the position goes back to the start and one step is demultiplexed,
    // so samples may land in videoSamples. Callers must seek again before they read frames.
    if (IsFailure(SeekToStart()) || DemuxStep(Stream::Video) <= 0 || !PictureFormat())
        return VideoStatus::Failed;
    // Only what this first step delivered is searched, and without a buffer the answer is false.
    mHasEncoderSignature =
        videoSamples && !std::ranges::search(videoSamples->Bytes(), kX264Signature).empty();

    const CodecSDK::VideoFormat& format = *PictureFormat();
    info = mCoded;
    info.frameDuration = format.frameDuration;
    info.aspectNumerator = format.aspectNumerator;
    info.aspectDenominator = format.aspectDenominator;
    // Cropping counts only when the coded size exceeds the container's. A coded height of 1,088
    // against 1,080 is kept and reported as cropping; with equal sizes the container's are used
    // and none is reported.
    info.hasCropping = mCoded.hasCropping && (mCoded.width > format.width || mCoded.height > format.height);
    if (info.hasCropping) {
        IMPORTER_TRACE(kEngineTrace, 6, "Cropping Info Found for this file - Updating Width to ", info.width,
                       " Height to ", info.height);
    } else {
        info.width = static_cast<uint16_t>(format.width.Get());
        info.height = static_cast<uint16_t>(format.height.Get());
    }
    // A stream without the header flag is left to the vendor's software decoder. The info is
    // filled in either way.
    const bool isUsable = mHighBitDepthAllowed || (format.flags & CodecSDK::VideoFormat::kHasHeader);
    return isUsable ? VideoStatus::Ok : VideoStatus::Unavailable;
}

// The packets are found by their times, which the table gives; its other value is the SDK's own.
VideoStatus MainConceptVideoDemuxMP4::GetAudioFormat(AudioStreamFormat& format)
{
    // No sound is not an error; the caller's format is left as it was.
    if (mAudio.parser <= 0) return VideoStatus::Ok;
    // The count goes both ways: in as the room in the table, out as the number of entries written.
    // The table is therefore sized before the call and cut to the answer after it, or emptied when
    // the call fails.
    auto count = static_cast<uint32_t>(std::min<uint64_t>(mAudio.info.sampleCount, UINT32_MAX));
    mAudioSampleTable.assign(count, {});
    if (MP4Demux::GetSampleTable(mDemuxer.get(), mAudio.parser, static_cast<uint32_t>(mAudio.index), &count,
                                 mAudioSampleTable.data()) != 0)
        count = 0;
    mAudioSampleTable.resize(count);
    mAudioPositions.clear();
    if (!SoundFormat()) {
        IMPORTER_TRACE(kEngineTrace, 5, "Error: audioFormat failed");
        return VideoStatus::Unavailable;
    }
    const int64_t rate = SoundFormat()->sampleRate;
    mAudioPositions.resize(mAudioSampleTable.size());
    for (size_t packet = 0; packet < mAudioPositions.size(); ++packet)
        mAudioPositions[packet] = FrameOfTime(mAudioSampleTable[packet].timeStamp, rate);
    const int64_t firstTime = mAudioSampleTable.empty() ? 0 : mAudioSampleTable.front().timeStamp.Get();
    format = {.streamType = mAudio.Type(),
              .length = std::llround(static_cast<double>(rate) * mAudio.info.duration),
              .start = rate * firstTime / CodecSDK::kDemuxerTicksPerSecond,
              .samplesPerPacket = UsualStep(mAudioPositions),
              .samples = *SoundFormat()};
    return VideoStatus::Ok;
}

int64_t MainConceptVideoDemuxMP4::GetAudioSampleValue(int64_t index) const
{
    return index >= 0 && index < GetAudioSampleCount() ? mAudioSampleTable[index].value.Get() : -1;
}

std::optional<int64_t> MainConceptVideoDemuxMP4::GetAudioSamplePosition(int64_t index) const
{
    // The positions are checked by their own size, because without a sound format they are empty
    // while the sample table may not be.
    if (index < 0 || index >= std::ssize(mAudioPositions)) return std::nullopt;
    return mAudioPositions[index];
}

// ---- Seeking

std::optional<CodecSDK::SeekRequest> MainConceptVideoDemuxMP4::Ask(const Track& track, uint64_t target,
                                                                   Question question)
{
    if (!mDemuxer || track.parser <= 0) return std::nullopt;
    // Move sets none of the three flags, which makes it a plain seek; a question about key frames
    // sets one of them and uses the same SDK call.
    CodecSDK::SeekRequest request{.parser = static_cast<uint32_t>(track.parser),
                                  .streamIndex = static_cast<uint32_t>(track.index),
                                  .target = target,
                                  .describes = question == Question::Describe,
                                  .findsNextKeyFrame = question == Question::NextKeyFrame,
                                  .findsPreviousKeyFrame = question == Question::PreviousKeyFrame};
    // The SDK may describe the frame in the record as well; the answers that count are in the request.
    SeekInformationRecord described;
    const int32_t status =
        question == Question::Describe
            ? MP4Demux::SeekInformation(mDemuxer.get(), &request, &described, kNoDescriptionFlags)
            : MP4Demux::Seek(mDemuxer.get(), &request);
    // The SDK writes its answers into the request, so the copy returned carries them. A status
    // other than 0 gives nothing.
    return status == 0 ? std::optional(request) : std::nullopt;
}

bool MainConceptVideoDemuxMP4::Seek(int64_t packet)
{
    // A packet before the start is taken as the first.
    if (Ask(mAudio, std::max<int64_t>(packet, 0), Question::Move)) return true;
    IMPORTER_TRACE(kEngineTrace, 6, "mp4DemuxSeek error");
    return false;
}

CodingIndex MainConceptVideoDemuxMP4::SeekToFrame(DisplayIndex target)
{
    // Let go even when the seek fails, so samples from the old position can't mix with the new
    // ones. OnVideoSample discards what arrives until a new buffer is installed.
    videoSamples.reset();
    // Frame 0 is taken to be its own key frame, at coding index 0.
    if (target.Get() == 0) return IsFailure(SeekToStart()) ? CodingIndex() : CodingIndex(0);
    // An empty index is how failure is told, here and below.
    if (target.Get() >= GetFrameCount()) return {};
    const auto answer = Ask(mVideo, target.Get(), Question::Move);
    return answer ? CodingIndex(answer->keyCodingIndex) : CodingIndex();
}

VideoStatus MainConceptVideoDemuxMP4::SeekToStart()
{
    return Ask(mVideo, 0, Question::Move) ? VideoStatus::Ok : VideoStatus::Failed;
}

// The group ends before the next key frame, or with the last frame when there is none after the target.
FrameGroup MainConceptVideoDemuxMP4::FindPreviousReferenceFrame(DisplayIndex target)
{
    const auto endBefore = [this](std::optional<DisplayIndex> next) {
        // With 300 frames and the next key frame at 60, the end is 59; with none it is 299. That
        // relies on a default index being no lower than the frame count.
        return DisplayIndex(std::min(GetFrameCount(), next.value_or(DisplayIndex()).Get()) - 1);
    };
    if (target.Get() >= GetFrameCount()) return {};
    // Nothing lies before frame 0, so only the end is looked for; without a next key frame it
    // stays a default index.
    if (target.Get() == 0) {
        const auto next = FindKeyFrame(target, Direction::Forward);
        return {target, next ? endBefore(next) : DisplayIndex()};
    }

    const auto start = FindKeyFrame(target, Direction::Backward);
    if (!start) {
        IMPORTER_TRACE(kEngineTrace, 7, "Error finding previous reference to frame ", target);
        return {};
    }
    // A target is a key frame when it is the next one after its predecessor. With key frames at 0,
    // 30 and 60, target 30 is found from 29 and starts its own group; target 45 finds 60 from 44,
    // so its group runs from 30 to 59.
    const bool isKey = FindKeyFrame(DisplayIndex(target.Get() - 1), Direction::Forward) == target;
    return {isKey ? target : *start, endBefore(FindKeyFrame(target, Direction::Forward))};
}

std::optional<DisplayIndex> MainConceptVideoDemuxMP4::FindKeyFrame(DisplayIndex frame, Direction direction)
{
    const auto answer =
        Ask(mVideo, frame.Get(),
            direction == Direction::Forward ? Question::NextKeyFrame : Question::PreviousKeyFrame);
    return answer ? std::optional(DisplayIndex(answer->keyFrame)) : std::nullopt;
}

std::optional<SampleLocation> MainConceptVideoDemuxMP4::SeekInfo(DisplayIndex target)
{
    const std::optional<CodecSDK::SeekRequest> answer = Ask(mVideo, target.Get(), Question::Describe);
    if (!answer) {
        IMPORTER_TRACE(kEngineTrace, 5, "seekInfo failed. Target: ", target, " in file ", mPath);
        return std::nullopt;
    }
    // The SDK can succeed with a different frame, whose position and key frame would be wrong for
    // the target.
    if (answer->frame != target.Get()) {
        IMPORTER_TRACE(kEngineTrace, 5, "seekInfo target mismatch. Target: ", target, " Found ",
                       answer->frame.Get(), " in file ", mPath);
        return std::nullopt;
    }
    return SampleLocation{CodingIndex(answer->codingIndex), target, answer->fileOffset,
                          CodingIndex(answer->keyCodingIndex), DisplayIndex(answer->keyFrame)};
}

// ---- Reading

int32_t MainConceptVideoDemuxMP4::DemuxStep(Stream stream)
{
    return mDemuxer
               ? MP4Demux::Demux(mDemuxer.get(), (stream == Stream::Video ? mVideo : mAudio).parser, 0, 0)
               : -1;
}

// Steps the demultiplexer until OnSampleInfo reports a completed frame. The mode applies to this
// call alone: OnVideoSample reads it during the steps, and it goes back to KeepAll so that direct
// calls of DemuxStep drop nothing.
VideoStatus MainConceptVideoDemuxMP4::ReadFrame(ReadMode mode)
{
    mReadMode = mode;
    // Cleared first, since both tracks share OnSampleInfo and an earlier step may have left the
    // flag set.
    mFrameComplete = mSampleLost = false;
    int32_t progress = 1;
    while (progress > 0 && !mFrameComplete)
        progress = DemuxStep(Stream::Video);
    mReadMode = ReadMode::KeepAll;

    if (progress <= 0) return progress == 0 ? VideoStatus::NothingDemultiplexed : VideoStatus::Failed;
    // A sample that found no room is reported only once its frame has been read to the end.
    return mSampleLost ? VideoStatus::OutOfMemory : VideoStatus::Ok;
}

uint32_t MainConceptVideoDemuxMP4::OnVideoSample(std::span<uint8_t> sample)
{
    // Answering the full size without a buffer tells the demultiplexer that the sample was taken,
    // so it moves on.
    if (!videoSamples) return sample.size();
    const bool isReference = sample.size() >= kShortestPictureBytes && !IsNonReferencePicture(sample);
    // DropAll lets a sample through only while all are kept. DropNonReference also drops samples
    // shorter than seven bytes, which never count as references.
    const bool passes = mKeepAllSamples || mReadMode == ReadMode::KeepAll ||
                        (mReadMode == ReadMode::DropNonReference && isReference);
    mSamplePending = !passes;
    if (passes) {
        // The lengths are written into the demultiplexer's own bytes, so this must come before the
        // copy into the buffer.
        FixFrameData(sample);
        // The full size is answered even when the sample is lost; ReadFrame learns of the loss
        // through the flag.
        if (videoSamples->Append(sample) == Status::NoFrameBuffer) mSampleLost = true;
    }
    return sample.size();
}

uint32_t MainConceptVideoDemuxMP4::OnAudioSample(std::span<uint8_t> sample)
{
    // Unlike pictures, sound without a buffer is answered with 0, as not taken.
    if (!audioSamples) return 0;
    const bool holdsSound = sample.size() > kSoundHeaderBytes;
    // A sample of seven bytes or fewer has no room for sound after its header and is passed over
    // as taken. One that can't be appended is answered with 0.
    return holdsSound && audioSamples->Append(sample) != Status::Ok ? 0 : sample.size();
}

int32_t MainConceptVideoDemuxMP4::OnSampleInfo(bufstream* output, uint32_t, CodecSDK::AuxiliaryID id,
                                               void* data, uint32_t size)
{
    constexpr uint8_t kCompletingFlags = 0x3c;
    const bool isSampleInfo =
        id == CodecSDK::AuxiliaryID::Sample && data && size == sizeof(CodecSDK::SampleInfo);
    // Any one of the four bits, 2 to 5, completes the frame. Other messages are ignored but also
    // answered with 0.
    if (isSampleInfo && (static_cast<const CodecSDK::SampleInfo*>(data)->flags & kCompletingFlags))
        static_cast<MainConceptVideoDemuxMP4*>(output->owner)->mFrameComplete = true;
    return 0;
}

bool MainConceptVideoDemuxMP4::IsNonReferencePicture(std::span<const uint8_t> sample) const
{
    constexpr uint8_t kReferenceMask = 0x60;
    using namespace BitstreamUtils::AvcNal;
    // The byte after the four-byte length is the H.264 unit header: 0x01 is a slice that nothing
    // refers to, while 0x41 and 0x65 are references. Only the first unit is examined, so a sample
    // that opens with another kind, such as a delimiter, is treated as a reference and kept.
    return !IsHEVC() && sample.size() > kUnitLengthBytes &&
           (sample[kUnitLengthBytes] & (kReferenceMask | kTypeMask)) == kSlice;
}

// An encoder that does this does it from the first sample on, so a clean first sample ends the search.
void MainConceptVideoDemuxMP4::FixFrameData(std::span<uint8_t> sample)
{
    // The order matters: samples that pass while all are kept, or with the option off, don't use
    // up the one check that decides for the rest of the stream.
    if (mKeepAllSamples || !mFixFrameDataEnabled || (std::exchange(mFixChecked, true) && !mFixFound)) return;

    std::span<uint8_t> rest = sample;
    while (true) {
        // A later unit begins with the start code that was just found.
        const size_t from = rest.size() < sample.size() ? kUnitLengthBytes : 0;
        const auto next = std::ranges::search(rest.subspan(from), kLongStartCode);
        const auto unitBytes = static_cast<size_t>(next.begin() - rest.begin());
        // Stops when no start code is left, or when the unit before it would have no content.
        if (next.empty() || unitBytes <= kUnitLengthBytes) break;
        // Start code and length both take four bytes, so nothing moves. In 38 bytes with a start
        // code at 14, the first unit gets length 10; the search then goes on in the remaining 24.
        WriteUnitLength(rest.first(unitBytes));
        rest = rest.subspan(unitBytes);
        mFixFound = true;
        IMPORTER_TRACE(kEngineTrace, 8, "Fixing Frame Data for decoder");
    }
    // The last unit has no start code after it, so the loop leaves its length unwritten: 20 in
    // that example. When nothing was found, rest is still the whole sample and stays untouched.
    if (rest.size() < sample.size()) WriteUnitLength(rest);
}

} // namespace tovrin
