#include "LibavDemuxer.h"

#include <cerrno>
#include <cstdio>

namespace Libav {
namespace {

constexpr int kInputBufferBytes = 64 * 1024;

} // namespace

std::unique_ptr<Demuxer> Demuxer::Open(const char* format, int64_t size, ReadFunction read)
{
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
    if (Libav::avformat_open_input(&context, "", Libav::av_find_input_format(format), nullptr) < 0)
        return nullptr;
    demuxer->mContext.reset(context);
    return demuxer;
}

int Demuxer::Read(void* demuxer, uint8_t* buffer, int size)
{
    auto& self = *static_cast<Demuxer*>(demuxer);
    if (self.mPosition >= self.mSize) return AVERROR_EOF;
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
