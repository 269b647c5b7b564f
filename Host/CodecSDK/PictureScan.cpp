/*
 * Builds, for the picture tracks of a movie, a list of coded pictures in file order and a list of
 * shown frames in display order that refer back to it. ScanPictures opens the demuxer and has
 * ListPackets gather offsets, sizes, flags and times, then describes and sorts one track after
 * another. The coded list must be in place before the sort, since shown frames are made from it
 * and hold indexes into it. A track without a width is sized last, by handing its pictures to a
 * decoder.
 */
#include "PictureScan.h"

#include "LibavDecoder.h"
#include "MovieInput.h"

#include <algorithm>
#include <utility>

namespace CodecSDK {
namespace {

// Other also decides what gets listed: ListPackets discards such streams, so their tracks come out
// described but with no pictures.
StreamType PictureTypeOf(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_H264: return StreamType::H264;
    case AV_CODEC_ID_HEVC: return StreamType::HEVC;
    case AV_CODEC_ID_MPEG4: return StreamType::MPEG4Visual;
    default: return StreamType::Other;
    }
}

OrderedPictures DescribeTrack(const AVStream& stream)
{
    const AVCodecParameters& codec = *stream.codecpar;
    // This is the length of the whole track for now; ScanPictures divides it by the number of
    // shown frames. An unknown duration is a large negative number in libavformat, which the clamp
    // below turns into 0 before the cast to unsigned.
    const int64_t duration =
        Libav::av_rescale_q(stream.duration, stream.time_base, {1, kDemuxerTicksPerSecond});
    return {.type = PictureTypeOf(codec.codec_id),
            .format = {.frameDuration = static_cast<uint64_t>(std::max<int64_t>(duration, 0)),
                       .width = static_cast<uint32_t>(codec.width),
                       .height = static_cast<uint32_t>(codec.height),
                       .aspectNumerator = static_cast<uint16_t>(stream.sample_aspect_ratio.num),
                       .aspectDenominator = static_cast<uint16_t>(stream.sample_aspect_ratio.den),
                       .flags = codec.extradata_size > 0 ? VideoFormat::kHasHeader : 0},
            .codecData = {codec.extradata, codec.extradata + codec.extradata_size},
            .coded = {},
            .shown = {}};
}

// libavformat tells a picture's display time only with its packet. So every packet is read, but the reads of
// their bytes are never carried out. By stream index.
std::vector<std::vector<CodedPicture>> ListPackets(AVFormatContext& movie, MovieInput& input)
{
    movie.flags |= AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    // Without buffering, a packet's bytes are asked for in a read of their own, which isUnwanted
    // can recognise by offset and size.
    movie.pb->direct = 1;
    for (AVStream* stream : StreamsOf(movie)) {
        const bool isWanted =
            IsPicture(stream) && PictureTypeOf(stream->codecpar->codec_id) != StreamType::Other;
        stream->discard = isWanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    std::vector<std::vector<CodedPicture>> tracks(movie.nb_streams);
    // The number of pictures listed so far is also the index of the stream's next entry. With an
    // entry of 500 bytes at 1000, a read of 200 at 1300 lies inside it (300 + 200 <= 500), but one
    // of 201 does not. The offset is compared first because a negative difference would wrap in
    // the unsigned sum.
    input.isUnwanted = [&](int64_t offset, size_t size) {
        // A stream that turns up during a read has no list until the loop below resizes, hence the
        // limit to tracks.size().
        return std::ranges::any_of(StreamsOf(movie).first(tracks.size()), [&](AVStream* stream) {
            const auto next = static_cast<int>(tracks[stream->index].size());
            const AVIndexEntry* entry = Libav::avformat_index_get_entry(stream, next);
            return entry && offset >= entry->pos &&
                   offset - entry->pos + size <= static_cast<size_t>(entry->size);
        });
    };
    const auto packet = Libav::Own(Libav::av_packet_alloc());
    for (; Libav::av_read_frame(&movie, packet.get()) >= 0; Libav::av_packet_unref(packet.get())) {
        tracks.resize(movie.nb_streams);
        if (packet->flags & AV_PKT_FLAG_CORRUPT) continue; // the file ends inside it
        tracks[packet->stream_index].push_back({.offset = static_cast<uint64_t>(packet->pos),
                                                .size = static_cast<uint32_t>(packet->size),
                                                .isKey = (packet->flags & AV_PKT_FLAG_KEY) != 0,
                                                .isShown = !(packet->flags & AV_PKT_FLAG_DISCARD),
                                                .time = packet->pts});
    }
    // The callback refers to the local list, so it must be gone before this function returns.
    input.isUnwanted = nullptr;
    return tracks;
}

// libavformat leaves the size of MPEG-4 pictures to their decoder. A picture that it refuses tells nothing,
// whatever it has left in the context, so the size comes from the first that it takes.
void DiscoverSize(OrderedPictures& track, AVCodecID codec, MovieInput& input)
{
    // The size is all that is wanted, so the decoder is told to discard the pictures themselves.
    const auto skipPictures = [](AVCodecContext& context) { context.skip_frame = AVDISCARD_ALL; };
    auto decoder = Libav::Decoder::Open(codec, skipPictures, track.codecData);
    if (!decoder) return;
    for (const CodedPicture& picture : track.coded) {
        if (decoder->Send(input.Read(picture.offset, picture.size, 0))) {
            track.format.width = decoder->Context().width;
            track.format.height = decoder->Context().height;
            return;
        }
        if (input.HasFailed()) return;
    }
}

} // namespace

void OrderedPictures::PutInDisplayOrder()
{
    uint32_t key = 0;
    uint32_t earlierKey = 0;
    // Say pictures 0 and 5 are keys and picture 5 has time 7. Picture 6 with time 5 is shown
    // before its key, so it gets key 0; picture 7 with time 8 gets key 5.
    for (uint32_t index = 0; index < coded.size(); ++index) {
        const CodedPicture& picture = coded[index];
        if (picture.isKey) earlierKey = std::exchange(key, index);
        // What is shown before its key frame may refer to the group before.
        const uint32_t itsKey = picture.time < coded[key].time ? earlierKey : key;
        if (picture.isShown)
            shown.push_back({.keyCodingIndex = itsKey, .codingIndex = index, .fileOffset = picture.offset});
    }

    const auto timeOf = [this](const SeekAnswer& frame) { return coded[frame.codingIndex].time; };
    // Equal times keep coding order, so the result doesn't depend on how the sort treats ties.
    std::ranges::sort(shown, {},
                      [&](const SeekAnswer& frame) { return std::pair(timeOf(frame), frame.codingIndex); });
    // Frame numbers exist only once the list is sorted. The search changes neither times nor
    // coding indexes, so filling in frames during the loop doesn't disturb it.
    for (uint32_t index = 0; index < shown.size(); ++index) {
        SeekAnswer& frame = shown[index];
        frame.frame = index;
        // A hidden key frame counts as the first frame that is shown after it.
        frame.keyFrame =
            std::ranges::lower_bound(shown, coded[frame.keyCodingIndex].time, {}, timeOf) - shown.begin();
    }
}

std::optional<std::vector<OrderedPictures>> ScanPictures(MediaFile& file)
{
    MovieInput input(file);
    const auto demuxer = input.OpenDemuxer("");
    if (!demuxer) return std::nullopt;
    AVFormatContext& movie = demuxer->Context();
    std::vector<std::vector<CodedPicture>> packets = ListPackets(movie, input);
    // The packet loop ends alike at the end of the file and on a failed read; this tells them
    // apart, so a partial list isn't taken for a whole one.
    if (input.HasFailed()) return std::nullopt;

    std::vector<OrderedPictures> tracks;
    for (size_t index = 0; index < packets.size(); ++index) {
        if (!IsPicture(movie.streams[index])) continue;
        OrderedPictures& track = tracks.emplace_back(DescribeTrack(*movie.streams[index]));
        track.coded = std::move(packets[index]);
        track.PutInDisplayOrder();
        if (track.format.width == 0) DiscoverSize(track, movie.streams[index]->codecpar->codec_id, input);
        // A track of 1000 ticks with 40 shown frames gets 25 per frame, rounded down. The lower
        // bound of 1 avoids a division by zero when nothing is shown.
        track.format.frameDuration = track.format.frameDuration / std::max<size_t>(track.shown.size(), 1);
    }
    // Asked again because DiscoverSize reads from the file too.
    if (input.HasFailed()) return std::nullopt;
    return tracks;
}

} // namespace CodecSDK
