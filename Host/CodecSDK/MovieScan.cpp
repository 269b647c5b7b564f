// Makes a movie's index from its sample tables: as its own boxes give them where they are plain, and as
// libavformat reads them otherwise.
#include "MediaTiming.h"
#include "MovieIndex.h"
#include "MovieInput.h"
#include "SoundDecoder.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <utility>
#include <vector>

namespace CodecSDK {
namespace {

// A track is given up when none of its first packets decodes.
constexpr size_t kMaxTrialPackets = 64;
// Of AAC of low complexity, the only sound that is read plainly.
constexpr int64_t kFramesOfPlainPacket = 1024;
// A track ends where its delay and gaps add up to more than this: a few damaged bytes can claim years.
constexpr int64_t kMaxSilentFrames = int64_t{1} << 26;
// What a packet of unknown length may last before the excess counts as a gap.
constexpr int64_t kLongestUsualPacket = 8192;
constexpr TimeUnit kMicroseconds{1, 1'000'000};

using Entries = std::span<const AVIndexEntry>;

Entries EntriesOf(AVStream& stream)
{
    const int count = Libav::avformat_index_get_entries_count(&stream);
    return {Libav::avformat_index_get_entry(&stream, 0), static_cast<size_t>(count)};
}

bool IsSound(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

TimeUnit UnitOf(AVRational timeBase)
{
    return {timeBase.num, timeBase.den};
}

int64_t Rescale(int64_t time, TimeUnit from, TimeUnit to)
{
    // Sound is usually timed in its own sample frames, and this is called for every packet.
    const bool isSameUnit = from.num == to.num && from.den == to.den && from.num > 0 && from.den > 0;
    const int64_t rescaled = isSameUnit ? time : RescaleTime(time, from, to);
    return std::clamp(rescaled, -kMaxPosition, kMaxPosition);
}

// ---- What only reading packets tells

struct FirstPacket {
    bool exists = false; // it doesn't when the media is in another file
    bool isEncrypted = false;
    int64_t priming = 0;
};

FirstPacket Examine(const AVPacket& packet)
{
    FirstPacket first{.exists = true};
    for (const AVPacketSideData& extra : std::span(packet.side_data, packet.side_data_elems)) {
        if (extra.type == AV_PKT_DATA_ENCRYPTION_INFO) first.isEncrypted = true;
        if (extra.type == AV_PKT_DATA_SKIP_SAMPLES && extra.size >= sizeof(uint32_t))
            first.priming = AV_RL32(extra.data);
    }
    return first;
}

// A movie that has all its samples in fragments may add to its tables only as it is read.
bool HasUnreadFragments(const AVStream& stream)
{
    return stream.nb_frames == 0;
}

// By stream index.
std::vector<FirstPacket> ReadFirstPackets(AVFormatContext& movie)
{
    movie.flags |= AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    for (AVStream* stream : StreamsOf(movie))
        stream->discard = IsSound(stream) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    std::vector<FirstPacket> firsts(movie.nb_streams);
    const auto isWanted = [](const AVStream* stream) { return stream->discard != AVDISCARD_ALL; };
    const auto packet = Libav::Own(Libav::av_packet_alloc());
    while (std::ranges::any_of(StreamsOf(movie), isWanted) &&
           Libav::av_read_frame(&movie, packet.get()) >= 0) {
        firsts.resize(movie.nb_streams);
        FirstPacket& first = firsts[packet->stream_index];
        if (!first.exists) first = Examine(*packet);
        AVStream& stream = *movie.streams[packet->stream_index];
        if (!HasUnreadFragments(stream)) stream.discard = AVDISCARD_ALL;
        Libav::av_packet_unref(packet.get());
    }
    firsts.resize(movie.nb_streams);
    return firsts;
}

// ---- Tracks, whichever way they were read

SoundCodec CodecOf(const AVCodecParameters& codec)
{
    return {.id = codec.codec_id,
            .tag = FourCC{__builtin_bswap32(codec.codec_tag)},
            .sampleRate = codec.sample_rate,
            .channelCount = codec.ch_layout.nb_channels,
            .blockAlign = codec.block_align,
            .bitsPerCodedSample = codec.bits_per_coded_sample,
            .bitRate = codec.bit_rate,
            .speakers = codec.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? codec.ch_layout.u.mask : 0};
}

// What the index is made from, as libavformat read it or as the boxes gave it.
struct Track {
    bool isSound = false;
    bool isPicture = false;
    int index = 0; // among the movie's tracks
    int id = 0;
    TimeUnit timeBase{0, 1};
    int64_t startTime = AV_NOPTS_VALUE;
    int64_t duration = 0; // edits applied
    Entries entries;
    uint32_t codecID = 0; // libavcodec's
    SoundCodec codec;
    std::span<const uint8_t> codecData;
    AVCodecParameters* parameters = nullptr; // only when libavformat read the movie
    FirstPacket first;
    PlainTrack* plain = nullptr;              // only when it didn't
    std::vector<IndexedPacket> plainPictures; // a plain picture track's packets, until the index takes them
};

Track TrackOf(AVStream& stream, const FirstPacket& first)
{
    AVCodecParameters& codec = *stream.codecpar;
    return {.isSound = IsSound(&stream),
            .isPicture = IsPicture(&stream),
            .index = stream.index,
            .id = stream.id,
            .timeBase = UnitOf(stream.time_base),
            .startTime = stream.start_time,
            .duration = stream.duration,
            .entries = EntriesOf(stream),
            .codecID = codec.codec_id,
            .codec = CodecOf(codec),
            .codecData = {codec.extradata, static_cast<size_t>(std::max(codec.extradata_size, 0))},
            .parameters = &codec,
            .first = first};
}

Track TrackOf(PlainTrack& plain, int index)
{
    const bool isSound = plain.kind == PlainTrack::Kind::Sound;
    return {.isSound = isSound,
            .isPicture = plain.kind == PlainTrack::Kind::Picture,
            .index = index,
            .id = plain.id,
            .timeBase = {1, plain.timescale},
            .startTime = 0,
            .duration = plain.duration,
            .codecID = plain.codecID,
            .codec = plain.codec,
            .codecData = plain.codecData,
            .first = {.exists = isSound, .priming = plain.priming},
            .plain = &plain,
            .plainPictures = std::move(plain.pictures)};
}

// A sample of a sound track as its index is made from it, whichever way its tables were read.
struct TableEntry {
    int64_t offset = 0;
    int64_t size = 0;
    int64_t time = 0;
    bool isHidden = false; // it only prepares the decoder
};

size_t EntryCount(const Track& sound)
{
    return sound.plain ? sound.plain->samples.size() : sound.entries.size();
}

TableEntry EntryAt(const Track& sound, size_t index)
{
    if (sound.plain) {
        const IndexedPacket& sample = sound.plain->samples[index];
        constexpr size_t kPriming = 0;
        return {static_cast<int64_t>(sample.offset), static_cast<int64_t>(sample.size), sample.position,
                index == kPriming};
    }
    const AVIndexEntry& entry = sound.entries[index];
    return {entry.pos, entry.size, entry.timestamp, (entry.flags & AVINDEX_DISCARD_FRAME) != 0};
}

// Whether the edit begins inside the entry: libavformat hid it, and begins the edit with the next.
bool BeginsInside(const SplitEdit& split, const TableEntry& entry, const TableEntry& next)
{
    return entry.isHidden && !next.isHidden && std::cmp_equal(entry.offset, split.sampleOffset) &&
           std::abs(next.time - split.trackStart) <= split.sampleDuration;
}

// ---- Timing

int64_t StartOf(const Track& track)
{
    if (track.startTime != AV_NOPTS_VALUE) return std::max<int64_t>(track.startTime, 0);
    return track.entries.empty() ? 0 : std::max<int64_t>(track.entries.front().timestamp, 0);
}

// The clip begins with the track that begins first.
const Track* EarliestTrack(std::span<const Track> tracks)
{
    auto media = tracks | std::views::filter([](const Track& t) { return t.isSound || t.isPicture; });
    const auto startOf = [](const Track& t) { return Rescale(StartOf(t), t.timeBase, kMicroseconds); };
    const auto earliest = std::ranges::min_element(media, {}, startOf);
    return earliest == media.end() ? nullptr : &*earliest;
}

// From a stream's times to the clip's sample frames.
struct SoundClock {
    TimeUnit unit;
    TimeUnit frame;
    int64_t origin = 0;

    int64_t Frames(int64_t duration) const { return Rescale(duration, unit, frame); }
    int64_t Position(int64_t time) const { return std::max(Frames(time) - origin, -kMaxPosition); }
};

// 0 when only decoding the packet would tell.
int64_t FramesIn(const Track& track, int packetBytes, int64_t framesInFirstBlock)
{
    switch (track.codecID) {
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3: return framesInFirstBlock;
    default: break;
    }
    const bool countsBytes = IsPCM(track.codecID) || IsADPCM(track.codecID);
    return countsBytes && track.parameters
               ? Libav::av_get_audio_frame_duration2(track.parameters, packetBytes)
               : 0;
}

// Times that were rounded or that jitter would tear the sound apart, so a packet goes on where the last one
// ended unless its time is a whole packet away.
//
// The packets may be written over the samples that they are made from: a packet never lands after the
// sample that it comes from, so each sample is read before its place is written.
class PacketPlacer {
public:
    explicit PacketPlacer(std::vector<IndexedPacket>& packets) : mPackets(packets) {}

    void AddHidden(const TableEntry& entry)
    {
        const IndexedPacket packet{static_cast<uint64_t>(entry.offset), static_cast<uint64_t>(entry.size)};
        if (mCount < mPackets.size())
            mPackets[mCount] = packet;
        else
            mPackets.push_back(packet);
        ++mCount;
        mLastFrames = 0;
    }

    bool AddHeard(const TableEntry& entry, int64_t position, int64_t frames)
    {
        if (mPlaced > 0) position = std::max(position, mLastPosition);
        if (std::abs(position - (mLastPosition + mLastFrames)) < mLastFrames)
            position = mLastPosition + mLastFrames;
        if (position > mSoundingFrames + kMaxSilentFrames) return false;

        AddHidden(entry);
        for (; mPlaced < mCount; ++mPlaced)
            mPackets[mPlaced].position = position;
        mLastPosition = position;
        mLastFrames = frames;
        mSoundingFrames += frames > 0 ? frames : kLongestUsualPacket;
        return true;
    }

    void DropTrailingHidden() { mPackets.resize(mPlaced); }

    size_t Count() const { return mCount; }

private:
    std::vector<IndexedPacket>& mPackets;
    size_t mCount = 0; // written so far
    size_t mPlaced = 0;
    int64_t mLastPosition = 0;
    int64_t mLastFrames = 0;
    int64_t mSoundingFrames = 0;
};

// The media times of the last sample at the last packet's offset and of the sample after it, as a search
// backwards through all the samples would find them. It is found on the way forwards, since a plain track's
// samples are written over as its packets are placed.
class LastPacketSample {
public:
    // Each sample in turn, after any packet made from it is placed.
    void See(size_t index, const TableEntry& sample, bool isLastPacket)
    {
        if (mMatch && index == *mMatch + 1) mNextTime = sample.time;
        if (isLastPacket) mOffset = sample.offset;
        if (mOffset == sample.offset) {
            mMatch = index;
            mTime = sample.time;
        }
        mSeen = index + 1;
    }

    // Where the sample after it is the media's end, the media's duration ends it. The times are moved by the
    // shift into the media's own.
    MediaTiming Timing(int64_t duration, int64_t shift) const
    {
        MediaTiming timing{.duration = duration};
        if (!mMatch) return timing;
        const int64_t start = mTime + shift;
        const int64_t end = *mMatch + 1 == mSeen ? duration : mNextTime + shift;
        if (start >= 0 && end > start) timing.packetDuration = end - start;
        return timing;
    }

private:
    std::optional<int64_t> mOffset;
    std::optional<size_t> mMatch;
    int64_t mTime = 0;
    int64_t mNextTime = 0;
    size_t mSeen = 0;
};

// What libavformat reads of a sound track's tables when told to leave its edits out.
struct UneditedTrack {
    struct Entry {
        int64_t pos;
        int64_t timestamp;
    };
    std::vector<Entry> entries;
    int64_t duration = 0;
};

UneditedTrack ReadUnedited(AVStream& stream)
{
    UneditedTrack track{.duration = stream.duration};
    if (!IsSound(&stream)) return track;
    const Entries entries = EntriesOf(stream);
    track.entries.reserve(entries.size());
    for (const AVIndexEntry& entry : entries)
        track.entries.push_back({entry.pos, entry.timestamp});
    return track;
}

// From entries in decoding order whose times, moved by the shift, are the media's own, and the media's
// duration: how long the last packet at that offset lasts.
MediaTiming TimingOf(const std::ranges::range auto& media, int64_t duration, int64_t shift,
                     uint64_t packetOffset)
{
    MediaTiming timing{.duration = duration};
    const auto entries = media | std::views::reverse;
    const auto entry = std::ranges::find(entries, static_cast<int64_t>(packetOffset),
                                         [](const auto& each) { return each.pos; });
    if (entry == entries.end()) return timing;
    const int64_t start = entry->timestamp + shift;
    const int64_t end = entry == entries.begin() ? duration : std::prev(entry)->timestamp + shift;
    if (start >= 0 && end > start) timing.packetDuration = end - start;
    return timing;
}

// ---- Tracks

// An AVC configuration states the chroma format only for the high profiles, after its parameter sets.
PictureFormat ReadAVCConfiguration(std::span<const uint8_t> bytes)
{
    constexpr size_t kProfile = 1;
    constexpr size_t kFirstCount = 5;
    constexpr uint8_t kCountMasks[] = {0x1f, 0xff};
    constexpr uint8_t kChromaMask = 3;

    if (bytes.size() <= kFirstCount) return {AV_CODEC_ID_H264};
    size_t at = kFirstCount;
    for (const uint8_t mask : kCountMasks)
        for (int count = at < bytes.size() ? bytes[at++] & mask : 0; count > 0; --count)
            at += sizeof(uint16_t) + (at + sizeof(uint16_t) <= bytes.size() ? AV_RB16(&bytes[at]) : 0);
    const auto chroma = static_cast<ChromaFormat>(at < bytes.size() ? bytes[at] & kChromaMask : 0);
    return {AV_CODEC_ID_H264, bytes[kProfile], chroma};
}

PictureFormat ReadHEVCConfiguration(std::span<const uint8_t> bytes)
{
    constexpr size_t kProfile = 1;
    constexpr size_t kChroma = 16;
    constexpr uint32_t kProfileMask = 0x1f;
    constexpr uint32_t kChromaMask = 3;

    if (bytes.size() <= kChroma) return {AV_CODEC_ID_HEVC};
    return {AV_CODEC_ID_HEVC, bytes[kProfile] & kProfileMask, ChromaFormat{bytes[kChroma] & kChromaMask}};
}

// Takes the packets of a plain track, which its boxes already gave in full.
PictureTrack IndexPictures(Track& pictures)
{
    PictureTrack track{.format = {pictures.codecID}};
    if (pictures.plain) {
        track.packets = std::move(pictures.plainPictures);
        return track;
    }
    if (pictures.codecID == AV_CODEC_ID_H264) track.format = ReadAVCConfiguration(pictures.codecData);
    if (pictures.codecID == AV_CODEC_ID_HEVC) track.format = ReadHEVCConfiguration(pictures.codecData);
    track.packets.reserve(pictures.entries.size());
    for (const AVIndexEntry& entry : pictures.entries)
        track.packets.push_back(
            {static_cast<uint64_t>(entry.pos), static_cast<uint64_t>(entry.size), entry.timestamp});
    return track;
}

class MovieScanner {
public:
    explicit MovieScanner(MediaFile& file) : mFile(file), mInput(file) {}

    std::optional<MovieIndex> Scan();

private:
    std::optional<MovieIndex> Index(std::span<Track> tracks);
    bool IsInFile(const TableEntry& entry) const;

    std::optional<SoundTrack> IndexSound(Track& sound);
    MediaTiming MediaTimingOf(const Track& sound, uint64_t packetOffset, const LastPacketSample& last);
    std::optional<SoundDecoder::Discovery> Discover(const SoundTrack& track,
                                                    std::span<const TableEntry> trials);
    SoundClock MakeClock(const Track& sound, uint32_t sampleRate) const;
    LastPacketSample PlacePackets(SoundTrack& track, Track& sound, const SoundClock& clock,
                                  int64_t blockFrames, std::span<const SplitEdit> splits = {}) const;

    const MediaFile& mFile;
    MovieInput mInput;
    MediaTimingReader mMediaTiming{mInput};
    const Track* mEarliest = nullptr;
    // By stream index; read only for tables that are beyond our own reading.
    std::optional<std::vector<UneditedTrack>> mUnedited;
    bool mUneditedFailed = false;
    bool mWasMisforetold = false;        // a decoder found other than a plain track's configuration foretold
    std::vector<PlainTrack> mPlainSound; // read so in a movie that libavformat reads
};

// libavformat, and the libraries that it needs, are loaded only for movies that are more than plain.
std::optional<MovieIndex> MovieScanner::Scan()
{
    if (auto plain = ReadPlainMovie(mInput)) {
        std::vector<Track> tracks;
        for (PlainTrack& track : *plain)
            tracks.push_back(TrackOf(track, static_cast<int>(tracks.size())));
        auto index = Index(tracks);
        // Where a decoder found other than a configuration foretold, the samples are already packets placed
        // as foretold, so the movie is read again, as libavformat reads it.
        if (!std::exchange(mWasMisforetold, false)) return index;
    }
    if (mInput.HasFailed()) return std::nullopt;
    const auto edited = mInput.OpenDemuxer("");
    if (!edited) return std::nullopt;
    AVFormatContext& movie = edited->Context();
    const std::vector<FirstPacket> firsts = ReadFirstPackets(movie);
    std::vector<Track> tracks;
    // Kept apart, since the tracks point into it.
    mPlainSound.reserve(movie.nb_streams);
    for (AVStream* stream : StreamsOf(movie)) {
        Track track = TrackOf(*stream, firsts[stream->index]);
        if (track.isSound && mMediaTiming.HasScaleBeyondLibav(track.id)) {
            // libavformat misplaced its samples, so it is read from its own boxes where they are plain, and
            // is left out otherwise.
            auto plain = ReadPlainSound(mInput, track.id);
            if (!plain) continue;
            // Nothing is placed before the decoder has spoken: the movie can't be read again otherwise.
            plain->foretellsFraming = false;
            track = TrackOf(mPlainSound.emplace_back(std::move(*plain)), stream->index);
        }
        tracks.push_back(std::move(track));
    }
    return Index(tracks);
}

std::optional<MovieIndex> MovieScanner::Index(std::span<Track> tracks)
{
    mEarliest = EarliestTrack(tracks);
    MovieIndex index;
    for (Track& track : tracks) {
        if (track.isPicture && !index.picture) index.picture = IndexPictures(track);
        if (!track.isSound || !track.first.exists) continue;
        if (track.first.isEncrypted || track.codec.tag == "drms"_fourcc)
            index.hasProtectedSound = true;
        else if (auto sound = IndexSound(track))
            index.sound.push_back(std::move(*sound));
        else if (mWasMisforetold)
            return std::nullopt; // the other tracks are read again with it
    }
    if (mInput.HasFailed() || mUneditedFailed) return std::nullopt;
    return index;
}

// Applying the edits loses the media's own durations, which the tables give when they are read again.
MediaTiming MovieScanner::MediaTimingOf(const Track& sound, uint64_t packetOffset,
                                        const LastPacketSample& last)
{
    // The plain edit only moved the media's own times by the priming.
    if (sound.plain) return last.Timing(sound.plain->mediaDuration, sound.plain->priming);
    if (const auto timing = mMediaTiming.Read(sound.id, packetOffset)) return *timing;
    if (!mUnedited) {
        mUnedited.emplace();
        const auto demuxer = mInput.OpenDemuxer("ignore_editlist=1");
        if (!demuxer) mUneditedFailed = true;
        if (demuxer)
            std::ranges::transform(StreamsOf(demuxer->Context()), std::back_inserter(*mUnedited),
                                   [](AVStream* unedited) { return ReadUnedited(*unedited); });
    }
    const auto index = static_cast<size_t>(sound.index);
    if (index >= mUnedited->size()) return {};
    const UneditedTrack& unedited = (*mUnedited)[index];
    return TimingOf(unedited.entries, unedited.duration, 0, packetOffset);
}

bool MovieScanner::IsInFile(const TableEntry& entry) const
{
    const auto size = static_cast<uint64_t>(entry.size);
    return entry.offset >= 0 && size <= kMaxSoundPacketBytes && entry.offset + size <= mFile.Size();
}

// Where a plain track's configuration foretells how it decodes, its packets are placed before the decoder,
// whose libraries may still be loading, confirms it.
std::optional<SoundTrack> MovieScanner::IndexSound(Track& sound)
{
    // A plain track has a single description.
    if (!sound.plain && mMediaTiming.HasDescriptionsThatDiffer(sound.id)) return std::nullopt;
    SoundTrack track{.codec = sound.codec, .codecData = {sound.codecData.begin(), sound.codecData.end()}};
    std::vector<TableEntry> trials;
    for (size_t index = 0; index < std::min(EntryCount(sound), kMaxTrialPackets); ++index)
        trials.push_back(EntryAt(sound, index));
    const bool isForetold = sound.plain && sound.plain->foretellsFraming;
    std::optional<SoundClock> clock;
    std::optional<LastPacketSample> lastSample;
    if (isForetold) {
        clock = MakeClock(sound, static_cast<uint32_t>(sound.codec.sampleRate));
        lastSample = PlacePackets(track, sound, *clock, kFramesOfPlainPacket);
    }

    const auto found = Discover(track, trials);
    if (!found || !found->format.IsSupported()) return std::nullopt;
    if (isForetold && (std::cmp_not_equal(found->format.sampleRate, sound.codec.sampleRate) ||
                       found->frameCount != kFramesOfPlainPacket)) {
        mWasMisforetold = true;
        return std::nullopt;
    }
    track.format = found->format;
    if (!isForetold) {
        clock = MakeClock(sound, track.format.sampleRate);
        const std::vector<SplitEdit> splits =
            sound.plain ? std::vector<SplitEdit>{} : mMediaTiming.ReadSplitEdits(sound.id);
        lastSample = PlacePackets(track, sound, *clock, found->frameCount, splits);
    }
    if (track.packets.empty()) return std::nullopt;

    const IndexedPacket& last = track.packets.back();
    const int64_t known = FramesIn(sound, static_cast<int>(last.size), found->frameCount);
    const MediaTiming media = MediaTimingOf(sound, last.offset, *lastSample);
    const int64_t stated = std::min(clock->Frames(media.packetDuration), kMaxSilentFrames);
    track.length = last.position + (stated > 0 ? stated : known > 0 ? known : found->frameCount);
    const bool editEndsFirst = sound.duration > 0 && sound.duration < media.duration;
    if (editEndsFirst) track.length = std::min(track.length, clock->Position(sound.duration));
    track.length = std::max<int64_t>(track.length, 0);
    track.delay = std::clamp<int64_t>(clock->Position(StartOf(sound)), 0, track.length);
    return track;
}

std::optional<SoundDecoder::Discovery> MovieScanner::Discover(const SoundTrack& track,
                                                              std::span<const TableEntry> trials)
{
    auto decoder = SoundDecoder::Open(track.codec, track.codecData);
    if (!decoder) return std::nullopt;
    for (const TableEntry& entry : trials) {
        if (!IsInFile(entry)) continue;
        const auto packet = mInput.Read(entry.offset, static_cast<size_t>(entry.size), 0);
        if (const auto found = decoder->Discover(packet)) return found;
    }
    return std::nullopt;
}

SoundClock MovieScanner::MakeClock(const Track& sound, uint32_t sampleRate) const
{
    SoundClock clock{sound.timeBase, {1, sampleRate}};
    clock.origin = Rescale(StartOf(*mEarliest), mEarliest->timeBase, clock.frame);
    // An edit puts the priming before the start; a note in the metadata leaves that to us.
    if (EntryAt(sound, 0).time >= StartOf(sound)) clock.origin += sound.first.priming;
    return clock;
}

// A plain track's packets are made where its samples lie, so that a long movie's samples and packets never
// take up memory together.
LastPacketSample MovieScanner::PlacePackets(SoundTrack& track, Track& sound, const SoundClock& clock,
                                            int64_t blockFrames, std::span<const SplitEdit> splits) const
{
    std::vector<IndexedPacket>& packets = sound.plain ? sound.plain->samples : track.packets;
    const size_t count = EntryCount(sound);
    packets.reserve(count);
    PacketPlacer placer(packets);
    LastPacketSample lastSample;
    auto split = splits.begin();
    int64_t shift = 0; // of the packets of an edit that begins inside a sample, after that sample's part
    size_t index = 0;
    for (; index < count; ++index) {
        const TableEntry entry = EntryAt(sound, index);
        TableEntry placed = entry;
        int64_t trim = 0;
        const std::optional<TableEntry> next =
            entry.isHidden && index + 1 < count ? std::optional(EntryAt(sound, index + 1)) : std::nullopt;
        if (next && !next->isHidden)
            split = std::ranges::find_if(split, splits.end(), [&](const SplitEdit& edit) {
                return edit.trackStart + edit.sampleDuration >= next->time;
            });
        if (next && split != splits.end() && BeginsInside(*split, entry, *next)) {
            placed = {entry.offset, entry.size, next->time};
            trim = clock.Frames(split->skip);
            shift = split->sampleDuration - split->skip;
            ++split;
        } else if (entry.isHidden) {
            shift = 0;
        } else {
            placed.time += shift;
        }
        bool isPlaced = false;
        if (IsInFile(placed) && placed.isHidden) {
            placer.AddHidden(placed);
        } else if (IsInFile(placed)) {
            const int64_t frames = FramesIn(sound, static_cast<int>(placed.size), blockFrames);
            isPlaced =
                placer.AddHeard(placed, clock.Position(placed.time), std::max<int64_t>(frames - trim, 0));
            if (!isPlaced) break;
            if (trim > 0) track.trims.push_back({placer.Count() - 1, trim});
        }
        // Only a plain track's timing comes from its samples.
        if (sound.plain) lastSample.See(index, entry, isPlaced);
    }
    // The samples after the end still count in the search for the last packet's.
    for (; sound.plain && index < count; ++index)
        lastSample.See(index, EntryAt(sound, index), false);
    placer.DropTrailingHidden();
    if (sound.plain) track.packets = std::move(packets);
    return lastSample;
}

} // namespace

std::optional<MovieIndex> ScanMovie(MediaFile& file)
{
    // However its tables are read, the first packets of its sound are decoded, and loading the decoders takes
    // about as long as reading a long movie's tables, so that begins first. The tables' times are rescaled
    // by our own arithmetic, which waits for no library.
    const Libav::LoadAhead decoders(Libav::Library::avcodec);
    return MovieScanner(file).Scan();
}

} // namespace CodecSDK
