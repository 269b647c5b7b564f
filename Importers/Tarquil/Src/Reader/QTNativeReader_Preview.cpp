// The frames that the source-settings dialogs show.
#include "QTNativeReader.h"

#include "CodecFamilies.h"
#include "PixelDescription.h"
#include "RawFormats.h"
#include "SuiteCache.h"

#include <Plenar/Plenar.h>
#include <zebmediatypes/Time.h>

namespace Tarquil {

namespace {

using Dialog::PreviewRequest;
using Importer::Frame;
using zebcore::utility::Guid;

// All zeros, which mean Rec. 709, unless the host manages the colour of sources.
Guid PreviewColorSpace(const QTNativeReader& reader, const PreviewRequest& request)
{
    if (!Ost::ColorSpaceUtils::IsPreNCMFeatureEnabled()) return {};
    constexpr vmxSEIColorCodesRec kRec709{PrimariesCode::BT709, TransferCode::BT709, MatrixCode::BT709, 8};
    ColorSpaceRec record{.codes = kRec709};
    // The record starts as Rec. 709, so any code that the settings don't supply keeps that value.
    reader.GetColorSpaceFromOpaqueData(request.settings.data(), record);
    return Ost::SEIColorSpaceToVmxSDKColorSpaceID(record.codes);
}

Frame DecodePreview(QTNativeReader& reader, const PreviewRequest& request, HostPixelFormat pixelFormat)
{
    const zebmediatypes::TickTime time(request.frame, Importer::FrameRateOf(reader.GetTicksPerFrame()));
    const FrameFormat format{request.size.width, request.size.height, pixelFormat};
    // The request's own result isn't looked at, so this must start as null: a request that
    // delivers nothing then leaves a null pointer to wrap, not an uninitialised one.
    Qpix frame = nullptr;
    reader.GetSourceVideo({.frameTime = time.Ticks(),
                           .formats = &format,
                           .formatCount = 1,
                           .outFrame = &frame,
                           .settings = request.settings.data(),
                           .settingsSize = static_cast<int32_t>(request.settings.size()),
                           .mode = RequestMode::Unspecified,
                           .speed = 1.0,
                           .colorSpace = PreviewColorSpace(reader, request)},
                          QTNativeReader::Delivery::ToCaller);
    return Frame(frame);
}

// The frame as it is when that fails.
Frame ConvertForDisplay(Frame decoded, const Guid& colorSpace)
{
    // This points into the decoded frame's pixels, so that frame must not be moved from until the
    // conversion is done.
    const Importer::Picture source = decoded.Picture();
    const FrameFormat format{source.width, source.height, Pixels::kBGRA8};
    Frame converted = Ost::ColorSpaceUtils::IsPreNCMFeatureEnabled()
                          ? Frame::CreatePlenar(format, decoded.PixelAspect(),
                                                Ost::VmxSDKColorSpaceIDtoZEBColorSpace(colorSpace))
                          : Frame::CreatePlenar(format, decoded.PixelAspect());
    if (!converted) return decoded;
    // The frame is made as 'bgra', and filled as the renderer's 'bgrx', which leaves it opaque.
    namespace Renderer = Importer::PixelDescription::Renderer;
    const Importer::Picture destination = converted.Picture();
    // Both pictures have the same width and height, so only the pixel format changes and nothing
    // is scaled.
    const bool isConverted = Lmb_Convert(source.pixels, source.rowBytes, Renderer::CodeOf(source.format),
                                         destination.pixels, destination.rowBytes, Renderer::kBGRX8,
                                         source.width, source.height, Renderer::kDevelopMode);
    return isConverted ? std::move(converted) : std::move(decoded);
}

} // namespace

std::optional<Dialog::PreviewSource> QTNativeReader::GetCanonRawPreviewSource()
{
    // The codec is filled in by the information call, so that must have run before this can offer
    // a preview.
    if (!mQTVideoTrack || !IsCanonRawCodec(mVideo.codec)) return std::nullopt;
    return MakePreviewSource(RenderCanonRawPreviewFrame);
}

std::optional<Dialog::PreviewSource> QTNativeReader::GetProResRawPreviewSource()
{
    if (!mQTVideoTrack) return std::nullopt;
    return MakePreviewSource(RenderProResRawPreviewFrame);
}

// The source carries a bare pointer to this reader as its context, which the render callbacks cast
// back. The reader must therefore outlive the source.
Dialog::PreviewSource QTNativeReader::MakePreviewSource(Dialog::PreviewSource::RenderCallback* render)
{
    constexpr int32_t kQuarter = 4;
    // The duration was rounded to whole frames, so 300300 at 1001 a frame gives exactly 300. The
    // lower bound of 1 avoids dividing by zero when no frame duration has been set.
    return {.frameCount = static_cast<int32_t>(mVideo.duration / std::max<int64_t>(mVideo.frameDuration, 1)),
            .render = render,
            .context = this,
            .fullSize = {mVideo.width, mVideo.height},
            .quarterSize = {mVideo.width / kQuarter, mVideo.height / kQuarter},
            .ticksPerFrame = GetTicksPerFrame()};
}

Frame QTNativeReader::RenderCanonRawPreviewFrame(void* reader, const PreviewRequest& request)
{
    // The context arrives untyped, and a null one gives an empty frame. The full size is decoded
    // with 16 bits a component, and the quarter size with 8.
    if (!reader) return {};
    return DecodePreview(*static_cast<QTNativeReader*>(reader), request,
                         request.isFullSize ? Pixels::kXRGB16 : Pixels::kBGRX8);
}

Frame QTNativeReader::RenderProResRawPreviewFrame(void* reader, const PreviewRequest& request)
{
    if (!reader) return {};
    auto& self = *static_cast<QTNativeReader*>(reader);
    Frame decoded = DecodePreview(self, request, GetProResRawPixelFormat());
    // The colour space is worked out from the same request as for decoding, so the converted frame
    // is labelled with the one that was asked for. An empty frame skips the conversion, which
    // would read its pixels.
    return decoded ? ConvertForDisplay(std::move(decoded), PreviewColorSpace(self, request)) : Frame();
}

} // namespace Tarquil
