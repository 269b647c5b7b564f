#include "MPEG2Stream.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>
#include <zebcore/Threads.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMacroblockRows = 16;
constexpr int kMacroblockColumns = 16;
constexpr int kRowsPerBand = 128;
// A sequence header may claim any size, and the decoder would allocate it.
constexpr int64_t kMostPixels = int64_t{4096} * 4096;
// By area. A description that claims more than this is not of these pictures.
constexpr int64_t kMostEnlargement = 4;

// libavcodec isn't instrumented, so a sanitizer can't see how its threads wait for each other.
#ifdef TARQUIL_SANITIZED
constexpr int kMostSliceThreads = 1;
#else
constexpr int kMostSliceThreads = 16;
#endif

std::optional<Libav::Decoder> OpenDecoder()
{
    return Libav::Decoder::Open(AV_CODEC_ID_MPEG2VIDEO, [](AVCodecContext& context) {
        context.flags |= AV_CODEC_FLAG_LOW_DELAY; // no picture is held back for display order
        context.thread_type = FF_THREAD_SLICE;
        context.thread_count = std::min(zebcore::utility::CPUCount(), kMostSliceThreads);
        context.max_pixels = kMostPixels;
    });
}

void Crop(Lmb::DecodedPicture& picture, const Lmb::Picture& destination)
{
    const int spareColumns = picture.width - destination.width;
    const int spareRows = picture.height - destination.height;
    const bool isAsWide = spareColumns >= 0 && spareColumns < kMacroblockColumns;
    if (isAsWide) picture.width = destination.width;
    if (spareRows > 0 && (isAsWide || spareRows < kMacroblockRows)) picture.height = destination.height;
}

bool NeedsOnlyPacking(const Lmb::DecodedPicture& picture, const Lmb::Picture& destination)
{
    return picture.format == AV_PIX_FMT_YUV422P && picture.width == destination.width &&
           picture.height == destination.height && HostPixels::Describe(destination.format).IsPacked();
}

// The next picture can't start before this one is written, so all processors share the work.
bool PackInBands(const Lmb::DecodedPicture& picture, const Lmb::Picture& destination)
{
    std::atomic<bool> isWhole = true;
    const auto packBand = [&](size_t band) {
        const int top = static_cast<int>(band) * kRowsPerBand;
        Lmb::DecodedPicture from = picture;
        Lmb::Picture to = destination;
        from.DropTopRows(top);
        to.pixels = destination.Row(top);
        from.height = to.height = std::min(from.height, kRowsPerBand);
        if (!Lmb::DecodedPictureConverter().Convert(from, to)) isWhole = false;
    };
    zebcore::threads::AsyncExecuteTaskOnAllThreads(*zebcore::threads::GetCPUBoundExecutor(),
                                                   (picture.height + kRowsPerBand - 1) / kRowsPerBand,
                                                   packBand);
    return isWhole;
}

} // namespace

const AVFrame* bufstream::Decode(const MPEG2Decoder::CodedPicture& picture)
{
    if (!mDecoder) mDecoder = OpenDecoder();
    const bool isTaken = mDecoder && mDecoder->Send(picture.bytes, Libav::Padding::Present);
    const AVFrame* frame = isTaken ? mDecoder->Receive() : nullptr;
    if (!frame || picture.isReference == (frame->pict_type == AV_PICTURE_TYPE_B)) {
        // A flush would leave it waiting for the second field of a picture that has none.
        mDecoder.reset();
        ForgetReferences();
        return nullptr;
    }
    if (picture.isReference)
        mEarlier =
            std::exchange(mLatest, Reference{picture.identity, Libav::Own(Libav::av_frame_clone(frame))});
    return frame;
}

void bufstream::ForgetReferences()
{
    mEarlier.reset();
    mLatest.reset();
    if (mDecoder) mDecoder->Flush();
}

const AVFrame* bufstream::FindReference(int64_t identity) const
{
    if (mLatest && mLatest->identity == identity) return mLatest->frame.get();
    return mEarlier && mEarlier->identity == identity ? mEarlier->frame.get() : nullptr;
}

bool bufstream::Write(const AVFrame& frame, const Lmb::Picture& destination)
{
    const int64_t codedPixels = int64_t{frame.width} * frame.height;
    if (int64_t{destination.width} * destination.height > kMostEnlargement * codedPixels) return false;

    Lmb::DecodedPicture picture(frame, destination.format);
    Crop(picture, destination);
    return NeedsOnlyPacking(picture, destination) ? PackInBands(picture, destination)
                                                  : mConverter.Convert(picture, destination);
}
