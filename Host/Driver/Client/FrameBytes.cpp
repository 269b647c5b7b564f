/*
 * Turns a frame's pixels into plain bytes or into a new frame of another pixel format. Both ways
 * first consult the description of the frame's format: TopDownBytes for the order of the rows,
 * ConvertFrame for the size that the pixels ought to have.
 */
#include "FrameBytes.h"

#include "HostFrames.h"

#include <Ostrel/PixelFormats.h>
#include <PictureConversions.h>
#include <PixelFormatTable.h>

#include <algorithm>
#include <bit>

namespace Client {

namespace {

using HostPixels::Format;

void MakeOpaque(std::span<uint8_t> pixels, const Format& format)
{
    using Sample = std::array<uint8_t, sizeof(float)>;
    const bool isFloat = format.depth == zebmediatypes::ChannelBitDepth::Float32;
    // An integer sample is all ones at any width, so one four-byte pattern serves and only its
    // first bytes are copied; a float needs 1.0 instead.
    const auto opaque = isFloat ? std::bit_cast<Sample>(1.0F) : std::bit_cast<Sample>(~uint32_t{0});

    const size_t sampleBytes = format.SampleBytes();
    const size_t pixelBytes = format.RowBytes(1);
    // With X fourth in 8-bit samples, this writes bytes 3, 7, 11 and so on.
    for (size_t offset = format.components.find('X') * sampleBytes; offset < pixels.size();
         offset += pixelBytes)
        std::copy_n(opaque.begin(), sampleBytes, &pixels[offset]);
}

} // namespace

std::vector<uint8_t> TopDownBytes(const Pln::Plenar& frame)
{
    // The host never pads rows, so only their order can be wrong.
    const Format format = HostPixels::Describe(frame.Format().pixelFormat);
    if (!format.IsBottomUp() || frame.RowBytes() == 0) return {frame.Pixels().begin(), frame.Pixels().end()};

    const Lmb::Picture picture = Host::PictureOf(frame).Flipped();
    std::vector<uint8_t> bytes;
    bytes.reserve(frame.Pixels().size());
    for (int row = 0; row < picture.height; ++row)
        bytes.insert(bytes.end(), picture.Row(row), picture.Row(row) + frame.RowBytes());
    if (format.Alpha() == HostPixels::AlphaLayout::Ignored) MakeOpaque(bytes, format);
    return bytes;
}

Pln::PlenarPtr ConvertFrame(const Pln::Plenar& frame, HostPixelFormat format)
{
    const auto [width, height, code] = frame.Format();
    // With fewer bytes than the format needs at this size, the conversion would read past their
    // end.
    if (frame.Pixels().size() < HostPixels::Describe(code).BufferSize(width, height)) return nullptr;
    Pln::PlenarPtr converted =
        Host::CreatePictureFrame({{width, height, format}, frame.PixelAspect(), frame.ColorSpace()});
    if (!converted || !Lmb_Convert(Host::PictureOf(frame), Host::PictureOf(*converted))) return nullptr;
    return converted;
}

} // namespace Client
