/*
 * Views libavcodec's frames as pictures and converts them into host formats. A frame whose samples
 * fit the component description is converted directly; one that doesn't, or that has another size,
 * goes through libswscale first. The converter keeps its scaler and its resampled frame from call
 * to call, so one converter mustn't serve two threads at once. ConvertRows holds no state, and is
 * the way to convert parts of a picture in parallel.
 */
#include "DecodedPicture.h"

#include "ComponentPicture.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>

#include <algorithm>
#include <climits>

namespace Lmb {
namespace {

constexpr int kTallestStandardDefinition = 576;

YUVMatrix MatrixOf(const AVFrame& frame, HostPixelFormat destination)
{
    // A YUV destination lends the picture its own matrix, so the values pass unchanged and the
    // quick packing routes stay open. The frame's own tag counts for other destinations, and its
    // height when the tag says nothing useful.
    if (const auto format = HostPixels::Describe(destination); format.IsYUV()) return format.matrix;
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709: return YUVMatrix::Rec709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return YUVMatrix::Rec601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return YUVMatrix::Rec2020;
    default: return UsualMatrix(frame.height);
    }
}

// Copies pointers, not pixels, so the frame has to outlive the view. Matrix, range and interlacing
// are left alone, which lets Resample swap the pixels beneath them.
void ViewFrame(DecodedPicture& picture, const AVFrame& frame)
{
    picture.format = static_cast<AVPixelFormat>(frame.format);
    picture.width = frame.width;
    picture.height = frame.height;
    std::copy_n(frame.data, DecodedPicture::kMaxPlanes, picture.planes.begin());
    std::copy_n(frame.linesize, DecodedPicture::kMaxPlanes, picture.rowBytes.begin());
}

std::span<const AVComponentDescriptor> ComponentsOf(const AVPixFmtDescriptor& format)
{
    return {format.comp, format.nb_components};
}

// Whether the format is colour in whole little-endian bytes or shorts.
bool FitsComponents(const AVPixFmtDescriptor& format)
{
    // Any other flag, such as big-endian, palette or hardware memory, rules the format out.
    constexpr uint64_t kPlainFlags = AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA;
    const auto isPlain = [&](const AVComponentDescriptor& component) {
        // RGB565 fails by its depths of 5 and 6, and P010 by its shift of 6. Both then go through
        // libswscale.
        return component.depth == format.comp[0].depth && component.depth >= CHAR_BIT && component.shift == 0;
    };
    // Fewer than three components means grey, which has no chroma to read. The limits on
    // subsampling are those that ComponentPicture allows: 4:1:1 passes, 4:1:0 doesn't.
    return (format.flags & ~kPlainFlags) == 0 && format.nb_components >= kAlpha &&
           format.log2_chroma_w <= 2 && format.log2_chroma_h <= 1 &&
           std::ranges::all_of(ComponentsOf(format), isPlain);
}

PixelLayout LayoutOf(const AVPixFmtDescriptor& format)
{
    // NV12 and its kind have both chroma components in one plane. They aren't RGB either, so they
    // end up as Unknown and are converted through floats.
    if (format.comp[kRedChroma].plane != format.comp[kBlueChroma].plane) return PixelLayout::Planar;
    // In 0RGB and the like, the descriptor doesn't say where a pixel starts.
    const bool startsPixel =
        std::ranges::any_of(ComponentsOf(format), [](const auto& each) { return each.offset == 0; });
    return format.flags & AV_PIX_FMT_FLAG_RGB && startsPixel ? PixelLayout::Quads : PixelLayout::Unknown;
}

ComponentPicture ToComponents(const DecodedPicture& picture)
{
    // The descriptor can't be null here, as the callers have looked it up and tested it with
    // FitsComponents.
    const AVPixFmtDescriptor& format = *Libav::av_pix_fmt_desc_get(picture.format);
    const int bits = format.comp[0].depth;
    const bool isRGB = format.flags & AV_PIX_FMT_FLAG_RGB;
    ComponentPicture result{.width = picture.width,
                            .height = picture.height,
                            .layout = LayoutOf(format),
                            .type = bits > CHAR_BIT ? SampleType::Short : SampleType::Byte,
                            .coding = isRGB ? SampleCoding{bits}
                                            : SampleCoding{bits, picture.matrix, picture.range},
                            .hasAlpha = (format.flags & AV_PIX_FMT_FLAG_ALPHA) != 0,
                            .chromaShiftX = format.log2_chroma_w,
                            .chromaShiftY = format.log2_chroma_h,
                            .fieldChroma = picture.interlaced};
    std::ranges::transform(
        ComponentsOf(format), result.components.begin(), [&](const AVComponentDescriptor& each) {
            return Component{const_cast<uint8_t*>(picture.planes[each.plane]) + each.offset,
                             picture.rowBytes[each.plane], each.step};
        });
    return result;
}

} // namespace

YUVMatrix UsualMatrix(int height)
{
    // 576 rows still count as Rec. 601, and 720 as Rec. 709.
    return height > kTallestStandardDefinition ? YUVMatrix::Rec709 : YUVMatrix::Rec601;
}

DecodedPicture::DecodedPicture(const AVFrame& frame, HostPixelFormat destination)
    : matrix(MatrixOf(frame, destination)),
      range(frame.color_range == AVCOL_RANGE_JPEG ? ColorRange::Full : ColorRange::Video),
      interlaced(frame.interlaced_frame != 0)
{
    ViewFrame(*this, frame);
}

void DecodedPicture::DropTopRows(int count)
{
    // Dropping 8 rows of a 4:2:0 picture moves luma and alpha by 8 rows and chroma by 4. The count
    // has to be a multiple of the chroma row height, here 2, to keep them in step, and no more
    // than the height.
    const int chromaCount = count >> Libav::av_pix_fmt_desc_get(format)->log2_chroma_h;
    for (int plane = 0; plane < kMaxPlanes && planes[plane]; ++plane)
        planes[plane] +=
            ptrdiff_t{rowBytes[plane]} * (plane == 0 || plane == kAlphaPlane ? count : chromaCount);
    height -= count;
}

bool DecodedPictureConverter::Convert(const DecodedPicture& source, const Picture& destination, Stores stores)
{
    const AVPixFmtDescriptor* format = Libav::av_pix_fmt_desc_get(source.format);
    if (!format || !IsSound(destination)) return false;

    // Resample redirects the picture to other memory, so it works on a copy and leaves the
    // caller's view as it was.
    DecodedPicture picture = source;
    const bool fits = FitsComponents(*format);
    if (!fits || source.width != destination.width || source.height != destination.height) {
        // A format that fits is only resized and keeps its samples' form. Others become RGBA, with
        // 16 bits a component if the source has more than 8, so that P010 doesn't lose its lower
        // bits.
        const AVPixelFormat rgb = format->comp[0].depth > CHAR_BIT ? AV_PIX_FMT_RGBA64LE : AV_PIX_FMT_RGBA;
        if (!Resample(picture, fits ? source.format : rgb, destination.width, destination.height))
            return false;
    }
    ConvertComponents(ToComponents(picture), ToComponents(destination), stores);
    return true;
}

bool ConvertRows(const DecodedPicture& source, const Picture& destination, int first, int end)
{
    const AVPixFmtDescriptor* format = Libav::av_pix_fmt_desc_get(source.format);
    // What Convert would resample is refused here, since that takes the whole picture and the
    // converter's own state. After false, the caller can still use Convert.
    if (!format || !FitsComponents(*format) || !IsSound(destination) || source.width != destination.width ||
        source.height != destination.height)
        return false;
    return ConvertComponentRows(ToComponents(source), ToComponents(destination), first, end);
}

bool MayConvertRowsInto(HostPixelFormat destination)
{
    // True is no promise: ConvertRows still refuses a source that doesn't suit, such as eight-bit
    // planes for V210.
    return TakesRowsApart(HostPixels::Describe(destination).layout);
}

// Afterwards the picture is a view of our own frame.
bool DecodedPictureConverter::Resample(DecodedPicture& picture, AVPixelFormat format, int width, int height)
{
    constexpr int kFlags = SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
    // libswscale returns the old context if the parameters are the same, and otherwise frees it
    // and makes a new one. Ownership is therefore released before the call, or the handle would
    // free it a second time.
    mScaler.reset(Libav::sws_getCachedContext(mScaler.release(), picture.width, picture.height,
                                              picture.format, width, height, format, kFlags, nullptr, nullptr,
                                              nullptr));
    if (!mScaler) return false;
    if (!mResampled || mResampled->format != format || mResampled->width != width ||
        mResampled->height != height) {
        // The new frame replaces the old one only once it has its memory, so a failed allocation
        // leaves the old frame whole.
        auto frame = Libav::Own(Libav::av_frame_alloc());
        frame->format = format;
        frame->width = width;
        frame->height = height;
        if (Libav::av_frame_get_buffer(frame.get(), 0) < 0) return false;
        mResampled = std::move(frame);
    }
    // The return value is the number of rows written, so anything but the full height is a
    // failure.
    if (Libav::sws_scale(mScaler.get(), picture.planes.data(), picture.rowBytes.data(), 0, picture.height,
                         mResampled->data, mResampled->linesize) != height)
        return false;
    // The view holds until the next Resample, which may overwrite or replace the frame. Convert
    // finishes with it before it returns.
    ViewFrame(picture, *mResampled);
    return true;
}

} // namespace Lmb
