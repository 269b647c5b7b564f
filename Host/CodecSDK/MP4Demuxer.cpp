/*
 * Hands out the coded samples of a movie's picture and AAC tracks through free functions that work
 * on one Demuxer. OpenFile scans the file and builds a DemuxedStream for each track it takes.
 * NewParser then makes a cursor, AddStream ties it to a stream and an output, and each Demux call
 * delivers the sample at the cursor, which Seek can move. Cursors point into the streams without
 * owning them, so the two are cleared together. All parsers share the file's read buffer and the
 * buffer of framed bytes, so calls on one demuxer must not overlap.
 */
#include <CodecSDK/MP4Demuxer.h>

#include "LibavFunctions.h"
#include "MediaFile.h"
#include "MovieIndex.h"
#include "PictureScan.h"
#include "StreamFraming.h"

#include <zebcore/Strings.h>

#include <algorithm>
#include <climits>

namespace CodecSDK {
namespace {

// A read starts at the sample and takes in at least this much, so small samples that lie one after
// another come out of one read.
constexpr size_t kSampleReadAhead = 64 << 10;

// This library's own numbers. The function kSetOptionFunction sets an option; with kSampleInfoOption set,
// each sample is followed by its SampleInfo. A parser delivers samples only with kDeliversSamples set in
// its settings.
constexpr uint32_t kSetOptionFunction = 0x1003;
constexpr uint32_t kSampleInfoOption = 0x201;
constexpr size_t kDeliversSamples = 5;
constexpr uint8_t kKeyFrameFlag = 0x01;
constexpr uint8_t kEndsFrameFlag = 0x04;

// To the nearest, halves away from zero; the divisor is positive.
int64_t RoundedDivision(int64_t dividend, int64_t divisor)
{
    // Division truncates toward zero, so half the divisor is first added away from zero: 7 / 2
    // becomes 8 / 2 = 4, and -7 / 2 becomes -8 / 2 = -4.
    return (dividend >= 0 ? dividend + divisor / 2 : dividend - divisor / 2) / divisor;
}

enum class SeekKind {
    Move,            // the parser goes to the packet, or to the key frame that the frame is decoded from
    FindNextKey,     // the first after the frame
    FindPreviousKey, // the last at or before it
    // Answers for a picture frame as Move does, but leaves the parser where it is.
    Describe,
};

// One track, as a parser reads it.
class DemuxedStream {
public:
    struct Sample {
        uint64_t offset = 0;
        uint64_t size = 0;
        // AACStream leaves this as it is, so each of its packets is flagged as a key frame.
        bool isKey = true;
    };

    virtual ~DemuxedStream() = default;

    // The answer points into the stream, so it is good only until the file is closed, another is
    // opened or the demuxer is freed.
    virtual DemuxerStreamInfo Describe() const = 0;
    // By place in coding order; null past the last sample, which Demux reports as the end.
    virtual std::optional<Sample> SampleAt(size_t index) const = 0;
    // Must leave just this sample in `delivered`: Deliver passes the same vector each time and
    // sends all that it holds.
    virtual void Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const = 0;
    // To move, a parser goes to the answer's keyCodingIndex.
    virtual std::optional<SeekAnswer> Find(SeekKind kind, uint64_t target) const = 0;
    // Empty unless overridden, so GetSampleTable succeeds with a count of 0 for pictures.
    virtual std::vector<AudioSampleEntry> Table() const { return {}; }
};

// Works with two orders: `coded`, in which samples are delivered, and `shown`, whose entries tell
// for each displayed frame where its decoding begins. Seek targets count in the second, cursors in
// the first.
class PictureStream final : public DemuxedStream {
public:
    explicit PictureStream(OrderedPictures track)
        : mTrack(std::move(track)), mFraming(mTrack.type, mTrack.codecData)
    {}

    DemuxerStreamInfo Describe() const override
    {
        // Every frame counts as lasting the same number of ticks, so the duration is a plain
        // product, turned into seconds.
        const uint64_t frames = mTrack.shown.size();
        return {.type = mTrack.type,
                .format = &mTrack.format,
                .headerSize = static_cast<uint16_t>(mFraming.header.size()),
                .header = mFraming.header.data(),
                .sampleCount = frames,
                .duration =
                    static_cast<double>(mTrack.format.frameDuration * frames) / kDemuxerTicksPerSecond,
                .hevcConfiguration = HEVCConfiguration()};
    }

    std::optional<Sample> SampleAt(size_t index) const override
    {
        if (index >= mTrack.coded.size()) return std::nullopt;
        const CodedPicture& picture = mTrack.coded[index];
        return Sample{picture.offset, picture.size, picture.isKey};
    }

    void Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const override
    {
        mFraming.Frame(stored, delivered);
    }

    std::optional<SeekAnswer> Find(SeekKind kind, uint64_t target) const override
    {
        if (target >= mTrack.shown.size()) return std::nullopt;
        // An entry already names the key frame that its frame is decoded from, so one lookup
        // serves the other three kinds.
        if (kind != SeekKind::FindNextKey) return mTrack.shown[target];
        const std::span later = std::span(mTrack.shown).subspan(target + 1);
        // Passes over the frames that still depend on the target's own key frame or an earlier
        // one. With key frames 0 and 12 and target 5, frames 6 to 11 name 0 and are skipped, and
        // the entry of frame 12 is the answer. For the last frame the span is empty and the answer
        // null.
        const auto key =
            std::ranges::find_if(later, [&](const SeekAnswer& each) { return each.keyFrame > target; });
        return key != later.end() ? std::optional(*key) : std::nullopt;
    }

private:
    // Only a record that holds its fixed part is given, since a reader has nothing to measure it by. Its
    // version isn't asked: writers before the standard settled wrote 0 before the same fields.
    const uint8_t* HEVCConfiguration() const
    {
        constexpr size_t kFixedBytes = 23;
        const std::vector<uint8_t>& record = mTrack.codecData;
        return mTrack.type == StreamType::HEVC && record.size() >= kFixedBytes ? record.data() : nullptr;
    }

    // Must stay declared before mFraming, which is initialised from it once the constructor's
    // argument has been moved away.
    OrderedPictures mTrack;
    PictureFraming mFraming;
};

class AACStream final : public DemuxedStream {
public:
    AACStream(SoundTrack track, ADTSFraming framing)
        : mTrack(std::move(track)),
          mFraming(std::move(framing)),
          mFormat{.profile = mFraming.Profile(),
                  .channelCount = static_cast<uint16_t>(mTrack.format.channelCount),
                  .sampleRate = mTrack.format.sampleRate,
                  .bitsPerSample = sizeof(int16_t) * CHAR_BIT}
    {}

    DemuxerStreamInfo Describe() const override
    {
        // The length counts sample frames, so dividing by the rate gives seconds: 96000 at 48000
        // Hz is 2.0.
        return {.type = StreamType::AAC,
                .format = &mFormat,
                .headerSize = static_cast<uint16_t>(mTrack.codecData.size()),
                .header = mTrack.codecData.data(),
                .sampleCount = mTrack.packets.size(),
                .duration = static_cast<double>(mTrack.length) / mFormat.sampleRate};
    }

    std::optional<Sample> SampleAt(size_t index) const override
    {
        if (index >= mTrack.packets.size()) return std::nullopt;
        return Sample{mTrack.packets[index].offset, mTrack.packets[index].size};
    }

    void Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const override
    {
        mFraming.Frame(stored, delivered);
    }

    std::optional<SeekAnswer> Find(SeekKind kind, uint64_t target) const override
    {
        // Sound has no key frames to look for, so any kind but Move is refused. A target is a
        // packet's index, which is also its coding index.
        if (kind != SeekKind::Move || target >= mTrack.packets.size()) return std::nullopt;
        return SeekAnswer{.keyCodingIndex = static_cast<uint32_t>(target)};
    }

    // Each packet's time is where its output begins, to the nearest tick, so that it turns back into the same
    // sample frame. The SDK's own value is the packet's place in the file.
    std::vector<AudioSampleEntry> Table() const override
    {
        const int64_t rate = mFormat.sampleRate;
        std::vector<AudioSampleEntry> table;
        // A position can be negative, where priming comes before the sound begins; RoundedDivision
        // rounds such times symmetrically with the positive ones.
        table.reserve(mTrack.packets.size());
        for (const IndexedPacket& packet : mTrack.packets)
            table.push_back({.timeStamp = RoundedDivision(packet.position * kDemuxerTicksPerSecond, rate),
                             .value = static_cast<int64_t>(packet.offset)});
        return table;
    }

private:
    SoundTrack mTrack;
    ADTSFraming mFraming;
    // Built from mTrack and mFraming, so it must stay declared after both.
    AudioFormat mFormat;
};

} // namespace

// Lists the picture tracks, and then those of the sound tracks that are AAC.
namespace MP4Demux {

// The state behind a handle. Parser n is cursors[n - 1], so 0 and negative numbers name none.
// Entries stay in place until the file is closed or another is opened, which ends all parsers at
// once.
struct Demuxer {
    struct Cursor {
        // Null until AddStream; owned by `streams`.
        const DemuxedStream* stream = nullptr;
        bufstream* output = nullptr;
        // The coding index of the sample that the next Demux delivers.
        size_t next = 0;
        bool isFreed = false;
    };

    bool IsParser(Parser parser) const { return parser > 0 && parser <= std::ssize(cursors); }
    bool IsReady(Parser parser) const
    {
        return IsParser(parser) && !cursors[parser - 1].isFreed && cursors[parser - 1].stream;
    }
    bool IsStream(int32_t stream) const { return stream >= 0 && stream < std::ssize(streams); }
    bool Deliver(const Cursor& cursor, const DemuxedStream::Sample& sample);
    int32_t Fail(const char* reason) const
    {
        if (callbacks.reportProblem) callbacks.reportProblem(reason);
        return kFailed;
    }

    // What the operations that answer success or failure answer.
    static constexpr int32_t kSucceeded = 0;
    static constexpr int32_t kFailed = 1;
    // What Demux answers.
    static constexpr int32_t kDelivered = 1;
    // The same 0 as kSucceeded, just as kDelivered is the same 1 as kFailed, so Demux's answers
    // can't be tested against the other operations' constants.
    static constexpr int32_t kNoMoreSamples = 0;
    static constexpr int32_t kUnreadable = -1;
    static constexpr Parser kNoParser = 0;

    Callbacks callbacks{};
    // When set, OpenFile reads through it and ignores the path.
    std::optional<FileAccess> access;
    std::unique_ptr<MediaFile> file;
    std::vector<std::unique_ptr<DemuxedStream>> streams;
    std::vector<Cursor> cursors;
    // Kept between samples so that its memory is reused.
    std::vector<uint8_t> delivered;
    bool reportsSampleInfo = false;
};

namespace {

int32_t SetOption(Demuxer* demuxer, uint32_t option, const uint32_t* value)
{
    if (!demuxer || !value || option != kSampleInfoOption) return Demuxer::kFailed;
    demuxer->reportsSampleInfo = *value != 0;
    return Demuxer::kSucceeded;
}

// Where several flags are set, the next key frame wins over the previous one, and either over a
// description.
SeekKind KindOf(const SeekRequest& request)
{
    if (request.findsNextKeyFrame) return SeekKind::FindNextKey;
    if (request.findsPreviousKeyFrame) return SeekKind::FindPreviousKey;
    return request.describes ? SeekKind::Describe : SeekKind::Move;
}

// The request is both question and answer: its result fields are written only on success.
int32_t Answer(Demuxer& demuxer, SeekRequest& request)
{
    const Parser parser = static_cast<Parser>(request.parser.Get());
    if (!demuxer.IsReady(parser)) return demuxer.Fail("There is no such parser");
    Demuxer::Cursor& cursor = demuxer.cursors[parser - 1];
    const SeekKind kind = KindOf(request);
    const std::optional<SeekAnswer> answer = cursor.stream->Find(kind, request.target);
    if (!answer) return demuxer.Fail("There is no such frame or packet");
    // Decoding has to start at the key frame, so the cursor goes there and not to the frame
    // itself. If frame 5 depends on the packet at coding index 0, Demux starts again from 0. The
    // other kinds leave the cursor alone.
    if (kind == SeekKind::Move) cursor.next = answer->keyCodingIndex;
    request.keyFrame = answer->keyFrame;
    request.keyCodingIndex = answer->keyCodingIndex;
    request.frame = answer->frame;
    request.codingIndex = answer->codingIndex;
    request.fileOffset = answer->fileOffset;
    return Demuxer::kSucceeded;
}

} // namespace

// Doesn't move the cursor; Demux does that once this has succeeded.
bool Demuxer::Deliver(const Cursor& cursor, const DemuxedStream::Sample& sample)
{
    // These bytes lie in the file's buffer and last only until its next read, so they are framed
    // before anything else is read.
    const std::span<const uint8_t> stored = file->Read(sample.offset, sample.size, kSampleReadAhead);
    if (stored.size() != sample.size) {
        Fail("A sample can't be read");
        return false;
    }
    cursor.stream->Frame(stored, delivered);

    bufstream* output = cursor.output;
    const auto size = static_cast<uint32_t>(delivered.size());
    // An output that takes only part of the sample counts as refusing it.
    if (output->copyBytes(output, delivered.data(), size) != size) {
        Fail("The output refused a sample");
        return false;
    }
    if (!reportsSampleInfo) return true;
    // Each sample is a whole frame, so the end flag is always set: the flags are 0x05 for a key
    // frame and 0x04 for others.
    SampleInfo info{.flags = kEndsFrameFlag};
    if (sample.isKey) info.flags |= kKeyFrameFlag;
    output->auxiliaryInfo(output, 0, AuxiliaryID::Sample, &info, sizeof info);
    return true;
}

// Null when memory runs out. The file access is copied, so the settings needn't outlive the call,
// but whatever its context refers to must.
Demuxer* Create(const Callbacks& callbacks, uint32_t /*reserved*/, const DemuxerSettings* settings)
{
    auto* demuxer = new (std::nothrow) Demuxer{.callbacks = callbacks};
    if (demuxer && settings && settings->fileAccess.Get()) demuxer->access = *settings->fileAccess.Get();
    return demuxer;
}

void Free(Demuxer* demuxer)
{
    delete demuxer;
}

// Replaces any file that was open. Earlier parsers are gone even if the new file can't be read.
int32_t OpenFile(Demuxer* demuxer, uint32_t /*reserved*/, const char* utf8Path)
{
    if (!demuxer || (!utf8Path && !demuxer->access)) return Demuxer::kFailed;
    demuxer->cursors.clear();
    demuxer->streams.clear();
    if (demuxer->access)
        demuxer->file = std::make_unique<ExternalFile>(*demuxer->access);
    else
        demuxer->file = std::make_unique<DiskFile>(zebcore::string::UTF8to16(utf8Path));

    auto pictures = ScanPictures(*demuxer->file);
    auto index = pictures ? ScanMovie(*demuxer->file) : std::nullopt;
    // Also null when the picture scan failed, so this one test covers both scans, and *pictures
    // may be used below it.
    if (!index) return demuxer->Fail("The file can't be read as a QuickTime or MP4 movie");
    for (OrderedPictures& track : *pictures)
        demuxer->streams.push_back(std::make_unique<PictureStream>(std::move(track)));
    // Tracks left out here don't fail the file and take no number. With two picture tracks, then a
    // PCM and an AAC track, the AAC one is stream 2.
    for (SoundTrack& track : index->sound) {
        if (track.codec.id != AV_CODEC_ID_AAC) continue;
        if (auto framing = ADTSFraming::FromConfiguration(track.codecData))
            demuxer->streams.push_back(std::make_unique<AACStream>(std::move(track), std::move(*framing)));
    }
    return Demuxer::kSucceeded;
}

// Callbacks, file access and the sample info option stay, so OpenFile can be called again.
void CloseFile(Demuxer* demuxer)
{
    if (!demuxer) return;
    demuxer->cursors.clear();
    demuxer->streams.clear();
    demuxer->file.reset();
}

int32_t GetFileInfo(Demuxer* demuxer, DemuxerFileInfo* info)
{
    if (!demuxer || !info || !demuxer->file) return Demuxer::kFailed;
    *info = {.streamCount = static_cast<int32_t>(demuxer->streams.size())};
    return Demuxer::kSucceeded;
}

int32_t GetStreamInfo(Demuxer* demuxer, DemuxerStreamInfo* info, int32_t stream)
{
    if (!demuxer || !info) return Demuxer::kFailed;
    if (!demuxer->IsStream(stream)) return demuxer->Fail("There is no such stream");
    *info = demuxer->streams[stream]->Describe();
    return Demuxer::kSucceeded;
}

Parser NewParser(Demuxer* demuxer, const ParserSettings* settings)
{
    if (!demuxer) return Demuxer::kNoParser;
    if (!settings || !(*settings)[kDeliversSamples]) {
        demuxer->Fail("A parser must deliver samples");
        return Demuxer::kNoParser;
    }
    demuxer->cursors.emplace_back();
    // The count after adding is the new handle: the first parser is 1, which keeps 0 free for
    // kNoParser.
    return static_cast<Parser>(demuxer->cursors.size());
}

void FreeParser(Demuxer* demuxer, Parser parser)
{
    // The entry is blanked, not erased, since erasing it would shift the handles of later parsers.
    if (demuxer && demuxer->IsParser(parser)) demuxer->cursors[parser - 1] = {.isFreed = true};
}

int32_t AddStream(Demuxer* demuxer, Parser parser, const DemuxerStreamSettings* settings)
{
    if (!demuxer || !settings) return Demuxer::kFailed;
    const auto stream = static_cast<int32_t>(settings->streamIndex.Get());
    bufstream* output = settings->output;
    // A parser that is ready already has its stream and can't take a second. Several parsers may
    // read the same stream, each at its own place.
    if (!demuxer->IsParser(parser) || demuxer->cursors[parser - 1].isFreed || demuxer->IsReady(parser) ||
        !demuxer->IsStream(stream) || !output)
        return demuxer->Fail("The parser can't take that stream");
    demuxer->cursors[parser - 1] = {demuxer->streams[stream].get(), output};
    return Demuxer::kSucceeded;
}

int32_t Demux(Demuxer* demuxer, Parser parser, uint32_t /*first*/, uint32_t /*second*/)
{
    if (!demuxer || !demuxer->IsReady(parser)) return Demuxer::kUnreadable;
    Demuxer::Cursor& cursor = demuxer->cursors[parser - 1];
    const auto sample = cursor.stream->SampleAt(cursor.next);
    if (!sample) return Demuxer::kNoMoreSamples;
    if (!demuxer->Deliver(cursor, *sample)) return Demuxer::kUnreadable;
    // Only after a delivery, so a call that failed is followed by another try at the same sample.
    ++cursor.next;
    return Demuxer::kDelivered;
}

// Seek and SeekInformation share Answer and divide the requests by `describes`; each refuses the
// other's.
int32_t Seek(Demuxer* demuxer, SeekRequest* request)
{
    if (!demuxer || !request || request->describes) return Demuxer::kFailed;
    return Answer(*demuxer, *request);
}

int32_t SeekInformation(Demuxer* demuxer, SeekRequest* request, void* /*record*/, uint32_t /*flags*/)
{
    if (!demuxer || !request || !request->describes) return Demuxer::kFailed;
    return Answer(*demuxer, *request);
}

// `count` holds the table's capacity on entry and the number of entries on return: of 100 entries,
// a count of 40 gives 40 and a count of 500 gives 100. The limit holds without a table too, so a
// caller who only wants the number must pass a large enough count.
int32_t GetSampleTable(Demuxer* demuxer, Parser parser, uint32_t streamIndex, uint32_t* count,
                       AudioSampleEntry* table)
{
    if (!demuxer || !count || !demuxer->IsReady(parser)) return Demuxer::kFailed;
    const Demuxer::Cursor& cursor = demuxer->cursors[parser - 1];
    // A number above INT32_MAX turns negative in the cast, so IsStream refuses it before it is
    // used as an index.
    if (!demuxer->IsStream(static_cast<int32_t>(streamIndex)) ||
        demuxer->streams[streamIndex].get() != cursor.stream)
        return demuxer->Fail("The parser doesn't read that stream");
    const std::vector<AudioSampleEntry> entries = cursor.stream->Table();
    *count = static_cast<uint32_t>(std::min<size_t>(*count, entries.size()));
    if (table) std::copy_n(entries.begin(), *count, table);
    return Demuxer::kSucceeded;
}

// The caller must cast the pointer back to SetOption's signature; any other number gives null.
void* GetFunction(uint32_t function)
{
    return function == kSetOptionFunction ? reinterpret_cast<void*>(&SetOption) : nullptr;
}

} // namespace MP4Demux
} // namespace CodecSDK
