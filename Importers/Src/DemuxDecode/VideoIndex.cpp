/*
 * Opens the demultiplexer and answers questions about the stream from what it reported. Open must
 * succeed before the sizes and the pixel format mean anything, and `demux` must be set before
 * Open, which uses it unchecked.
 */
#include "VideoIndex.h"

#include "Diagnostics.h"
#include "SharedSyntax.h"

#include <Brasque/CodecFactory.h>
#include <zebmediatypes/PixelFormat.h>

#include <climits>

namespace tovrin {

VideoStatus VideoIndex::Open(const MPEGDecodeOptions& preferences, const std::u16string& mediaPath,
                             const CodecSDK::FileAccess* access)
{
    // Only the pointer is kept, so the preferences must outlive their use here.
    options = &preferences;
    path = mediaPath;
    position = {};
    if (const VideoStatus status = demux->Open(preferences, access); IsFailure(status)) return status;
    if (const VideoStatus status = demux->GetStreamInfo(video); IsFailure(status)) return status;
    IMPORTER_TRACE(kEngineTrace, 6, "Demuxer initialized from ", path, " has FourCC: ", video.codec,
                   " Resolution(wxh): (", video.width, "x", video.height, ") NumFrames: ", FrameCount());
    return demux->GetAudioFormat(audio);
}

int32_t VideoIndex::DisplayWidth() const
{
    // Each dimension is overridden on its own: a 1920x1080 stream without cropping and with
    // options of 1280x0 shows as 1280x1080.
    return options && options->width > 0 && !video.hasCropping ? options->width : video.width;
}

int32_t VideoIndex::DisplayHeight() const
{
    return options && options->height > 0 && !video.hasCropping ? options->height : video.height;
}

HostPixelFormat VideoIndex::NativePixelFormat() const
{
    const bool isDeep = video.bitDepth > CHAR_BIT;
    // Every chroma format but 4:2:2 is treated as 4:2:0, so only the bit depth matters here.
    if (video.chromaFormat != BitstreamUtils::kChroma422) return isDeep ? Pixels::kP010 : Pixels::kNV12_709;
    if (!isDeep) return Pixels::kUYVY8_709;
    return Brasque::IsSystemAppleSilicon() ? Pixels::kP210 : Pixels::kY210;
}

std::optional<SampleLocation> VideoIndex::Locate(DisplayIndex frame) const
{
    const std::optional<SampleLocation> sample = demux ? demux->SeekInfo(frame) : std::nullopt;
    if (!sample) IMPORTER_TRACE(kEngineTrace, 6, "No SampleInfo for ", frame);
    return sample;
}

} // namespace tovrin
