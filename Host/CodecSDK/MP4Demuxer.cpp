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

constexpr size_t kSampleReadAhead = 64 << 10;

// One track, as a parser reads it.
class DemuxedStream {
public:
    struct Sample {
        uint64_t offset = 0;
        uint64_t size = 0;
        bool isKey = true;
    };

    virtual ~DemuxedStream() = default;

    virtual StreamInfo Describe() const = 0;
    virtual std::optional<Sample> SampleAt(size_t index) const = 0;
    virtual void Frame(std::span<const uint8_t> stored, std::vector<uint8_t>& delivered) const = 0;
    // To move, a parser goes to the answer's keyCodingIndex.
    virtual std::optional<SeekAnswer> Find(SeekKind kind, uint64_t target) const = 0;
    virtual std::vector<SampleEntry> Table() const { return {}; }
};

class PictureStream final : public DemuxedStream {
public:
    explicit PictureStream(OrderedPictures track)
        : mTrack(std::move(track)), mFraming(mTrack.type, mTrack.codecData)
    {}

    StreamInfo Describe() const override
    {
        StreamInfo info{.type = mTrack.type,
                        .video = &mTrack.format,
                        .header = mFraming.header,
                        .sampleCount = mTrack.shown.size()};
        info.duration =
            static_cast<double>(mTrack.format.frameDuration * info.sampleCount) / kDemuxerTicksPerSecond;
        if (mTrack.type == StreamType::HEVC) info.hevcConfiguration = mTrack.codecData;
        return info;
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
        if (kind != SeekKind::FindNextKey) return mTrack.shown[target];
        const std::span later = std::span(mTrack.shown).subspan(target + 1);
        const auto key =
            std::ranges::find_if(later, [&](const SeekAnswer& each) { return each.keyFrame > target; });
        return key != later.end() ? std::optional(*key) : std::nullopt;
    }

private:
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

    StreamInfo Describe() const override
    {
        return {.type = StreamType::AAC,
                .audio = &mFormat,
                .header = mTrack.codecData,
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
        if (kind != SeekKind::Move || target >= mTrack.packets.size()) return std::nullopt;
        return SeekAnswer{.keyCodingIndex = static_cast<uint32_t>(target)};
    }

    std::vector<SampleEntry> Table() const override
    {
        const int64_t rate = mFormat.sampleRate;
        const int64_t duration = (mFraming.FramesPerPacket(rate) * kDemuxerTicksPerSecond + rate - 1) / rate;
        std::vector<SampleEntry> table;
        table.reserve(mTrack.packets.size());
        for (const IndexedPacket& packet : mTrack.packets)
            table.push_back({duration, packet.position});
        return table;
    }

private:
    SoundTrack mTrack;
    ADTSFraming mFraming;
    AudioFormat mFormat;
};

// Lists the picture tracks, and then those of the sound tracks that are AAC.
class MovieDemuxer final : public MP4Demuxer {
public:
    MovieDemuxer(const Callbacks& callbacks, const FileAccess* access)
        : mCallbacks(callbacks), mAccess(access ? std::optional(*access) : std::nullopt)
    {}

    bool Open(const std::string& path) override;
    int32_t GetStreamCount() const override { return static_cast<int32_t>(mStreams.size()); }
    std::optional<StreamInfo> DescribeStream(int32_t stream) const override;
    Parser NewParser() override;
    bool AddStream(Parser parser, int32_t stream, bufstream& output) override;
    int32_t Step(Parser parser) override;
    std::optional<SeekAnswer> Seek(Parser parser, SeekKind kind, uint64_t target) override;
    std::vector<SampleEntry> GetSampleTable(Parser parser) const override;

private:
    struct Cursor {
        const DemuxedStream* stream = nullptr;
        bufstream* output = nullptr;
        size_t next = 0;
    };

    bool IsParser(Parser parser) const { return parser > 0 && parser <= std::ssize(mCursors); }
    bool IsReady(Parser parser) const { return IsParser(parser) && mCursors[parser - 1].stream; }
    bool IsStream(int32_t stream) const { return stream >= 0 && stream < GetStreamCount(); }
    bool Deliver(const Cursor& cursor, const DemuxedStream::Sample& sample);
    bool Fail(const char* reason) const;

    Callbacks mCallbacks;
    std::optional<FileAccess> mAccess;
    std::unique_ptr<MediaFile> mFile;
    std::vector<std::unique_ptr<DemuxedStream>> mStreams;
    std::vector<Cursor> mCursors;
    std::vector<uint8_t> mDelivered;
};

bool MovieDemuxer::Open(const std::string& path)
{
    mCursors.clear();
    mStreams.clear();
    if (mAccess)
        mFile = std::make_unique<ExternalFile>(*mAccess);
    else
        mFile = std::make_unique<DiskFile>(zebcore::string::UTF8to16(path));

    auto pictures = ScanPictures(*mFile);
    auto index = pictures ? ScanMovie(*mFile) : std::nullopt;
    if (!index) return Fail("The file can't be read as a QuickTime or MP4 movie");
    for (OrderedPictures& track : *pictures)
        mStreams.push_back(std::make_unique<PictureStream>(std::move(track)));
    for (SoundTrack& track : index->sound) {
        if (track.codec.id != AV_CODEC_ID_AAC) continue;
        if (auto framing = ADTSFraming::FromConfiguration(track.codecData))
            mStreams.push_back(std::make_unique<AACStream>(std::move(track), std::move(*framing)));
    }
    return true;
}

std::optional<StreamInfo> MovieDemuxer::DescribeStream(int32_t stream) const
{
    return IsStream(stream) ? std::optional(mStreams[stream]->Describe()) : std::nullopt;
}

MP4Demuxer::Parser MovieDemuxer::NewParser()
{
    mCursors.emplace_back();
    return static_cast<Parser>(mCursors.size());
}

bool MovieDemuxer::AddStream(Parser parser, int32_t stream, bufstream& output)
{
    if (!IsParser(parser) || IsReady(parser) || !IsStream(stream))
        return Fail("The parser can't take that stream");
    mCursors[parser - 1] = {mStreams[stream].get(), &output};
    return true;
}

int32_t MovieDemuxer::Step(Parser parser)
{
    if (!IsReady(parser)) return -1;
    Cursor& cursor = mCursors[parser - 1];
    const auto sample = cursor.stream->SampleAt(cursor.next);
    if (!sample) return 0;
    if (!Deliver(cursor, *sample)) return -1;
    ++cursor.next;
    return 1;
}

bool MovieDemuxer::Deliver(const Cursor& cursor, const DemuxedStream::Sample& sample)
{
    const std::span<const uint8_t> stored = mFile->Read(sample.offset, sample.size, kSampleReadAhead);
    if (stored.size() != sample.size) return Fail("A sample can't be read");
    cursor.stream->Frame(stored, mDelivered);

    bufstream* output = cursor.output;
    const auto size = static_cast<uint32_t>(mDelivered.size());
    if (output->copyBytes(output, mDelivered.data(), size) != size)
        return Fail("The output refused a sample");
    SampleInfo info{.flags = SampleInfo::kEndsFrame};
    if (sample.isKey) info.flags |= SampleInfo::kKeyFrame;
    output->auxiliaryInfo(output, 0, AuxiliaryID::Sample, &info, sizeof info);
    return true;
}

std::optional<SeekAnswer> MovieDemuxer::Seek(Parser parser, SeekKind kind, uint64_t target)
{
    if (!IsReady(parser)) return std::nullopt;
    Cursor& cursor = mCursors[parser - 1];
    const std::optional<SeekAnswer> answer = cursor.stream->Find(kind, target);
    if (answer && kind == SeekKind::Move) cursor.next = answer->keyCodingIndex;
    return answer;
}

std::vector<SampleEntry> MovieDemuxer::GetSampleTable(Parser parser) const
{
    return IsReady(parser) ? mCursors[parser - 1].stream->Table() : std::vector<SampleEntry>();
}

bool MovieDemuxer::Fail(const char* reason) const
{
    if (mCallbacks.reportProblem) mCallbacks.reportProblem(reason);
    return false;
}

} // namespace

std::unique_ptr<MP4Demuxer> MP4Demuxer::Create(const Callbacks& callbacks, const FileAccess* access)
{
    return std::make_unique<MovieDemuxer>(callbacks, access);
}

} // namespace CodecSDK
