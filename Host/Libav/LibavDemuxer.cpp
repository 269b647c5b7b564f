#include "LibavDemuxer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace Libav {
namespace {

// A few bytes of a sample table can claim billions of packets, and libavformat believes them. So no table may
// pass a size, and the tables' sum is checked at every read. With this small a buffer there is a read between
// any two tracks.
constexpr int kInputBufferBytes = 128;
constexpr size_t kMaxAllocationBytes = 384 << 20;
// A file has no more packets than bytes, unless they are in another file or yet to be written.
constexpr int64_t kPacketsAlwaysAllowed = 1 << 20;
constexpr int64_t kMaxPackets = 32 << 20;
constexpr int64_t kUsualSoundTracks = 8;

} // namespace

std::unique_ptr<Demuxer> Demuxer::Open(const char* format, int64_t size, ReadFunction read,
                                       const char* options)
{
    static std::once_flag limited;
    std::call_once(limited, [] { Libav::av_max_alloc(kMaxAllocationBytes); });

    auto demuxer = std::make_unique<Demuxer>();
    demuxer->mRead = std::move(read);
    demuxer->mSize = size;
    auto* buffer = static_cast<uint8_t*>(Libav::av_malloc(kInputBufferBytes));
    if (!buffer) throw std::bad_alloc();
    demuxer->mInput =
        Own(Libav::avio_alloc_context(buffer, kInputBufferBytes, 0, demuxer.get(), Read, nullptr, Seek));

    // Opening frees the context when it fails, so it has no owner meanwhile.
    AVFormatContext* context = Own(Libav::avformat_alloc_context()).release();
    context->pb = demuxer->mInput.get();
    AVDictionary* settings = nullptr;
    Libav::av_dict_parse_string(&settings, options, "=", ":", 0);
    demuxer->mOpening = context;
    const int result =
        Libav::avformat_open_input(&context, "", Libav::av_find_input_format(format), &settings);
    demuxer->mOpening = nullptr;
    Libav::av_dict_free(&settings);
    if (result < 0) return nullptr;
    demuxer->mContext.reset(context);
    return demuxer->ClaimsTooManyPackets(*context) ? nullptr : std::move(demuxer);
}

bool Demuxer::ClaimsTooManyPackets(const AVFormatContext& context) const
{
    const std::span streams(context.streams, context.nb_streams);
    int64_t packets = 0;
    for (const AVStream* stream : streams)
        packets += Libav::avformat_index_get_entries_count(stream);
    // Each sound track is opened as a stream of its own, and each of those loads the whole index.
    const int64_t sounds = std::ranges::count(
        streams, AVMEDIA_TYPE_AUDIO, [](const AVStream* stream) { return stream->codecpar->codec_type; });
    return packets > std::clamp(mSize, kPacketsAlwaysAllowed, kMaxPackets) ||
           packets * sounds / kUsualSoundTracks > std::max(mSize, kPacketsAlwaysAllowed);
}

int Demuxer::Read(void* demuxer, uint8_t* buffer, int size)
{
    auto& self = *static_cast<Demuxer*>(demuxer);
    if (self.mPosition >= self.mSize) return AVERROR_EOF;
    if (self.mOpening && self.ClaimsTooManyPackets(*self.mOpening)) return AVERROR_INVALIDDATA;
    const int64_t count = self.mRead(self.mPosition, {buffer, static_cast<size_t>(size)});
    if (count <= 0) return count == 0 ? AVERROR_EOF : AVERROR(EIO);
    self.mPosition += count;
    return static_cast<int>(count);
}

// Given the size, libavformat only ever seeks from the start.
int64_t Demuxer::Seek(void* demuxer, int64_t offset, int whence)
{
    auto& self = *static_cast<Demuxer*>(demuxer);
    if (whence & AVSEEK_SIZE) return self.mSize;
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET || offset < 0) return AVERROR(EINVAL);
    return self.mPosition = offset;
}

} // namespace Libav
