/*
 * Looks up a DV codec in a fixed table and derives the pixel format, field order, sample size
 * limit and raster from its row. The clamp and the field type both go through DescribeDVCodec, so
 * a codec without a row gets the struct's defaults in each of them.
 */
#include "DVCodecs.h"

#include <algorithm>

namespace Tarquil {

namespace {

constexpr DVCodec::Raster kRaster1080i50{1440, 1080, zebmediatypes::kPixelAspectRatio_HDAnamorphic1080};
constexpr DVCodec::Raster kRaster1080i60{1280, 1080, zebmediatypes::kPixelAspectRatio_DVCProHD};
constexpr DVCodec::Raster kRaster720p{960, 720, zebmediatypes::kPixelAspectRatio_HDAnamorphic1080};
constexpr DVCodec::Raster kSquarePixels{};

// A member left out of a row keeps its default: 'dvpp' has no frameBytes, so its samples are never
// shortened. The rows with kSquarePixels hold a raster of width 0, which supplies an aspect but
// leaves the size to the description.
constexpr DVCodec kDVCodecs[] = {
    {"dvc "_fourcc, Pixels::kDV25NTSC, FieldType::LowerFirst, 120'000},
    {"dvcp"_fourcc, Pixels::kDV25PAL, FieldType::LowerFirst, 144'000},
    {"dvpp"_fourcc, Pixels::kDV25PAL, FieldType::LowerFirst},
    {"dv5n"_fourcc, Pixels::kDV50NTSC, FieldType::LowerFirst, 240'000},
    {"dv5p"_fourcc, Pixels::kDV50PAL, FieldType::LowerFirst, 288'000},
    {"dvh2"_fourcc, Pixels::kDV100_1080i50, FieldType::Progressive, 576'000, kRaster1080i50},
    {"dvh3"_fourcc, Pixels::kDV100_1080i60, FieldType::Progressive, 480'000, kRaster1080i60},
    {"dvh5"_fourcc, Pixels::kDV100_1080i50, FieldType::UpperFirst, 576'000, kRaster1080i50},
    {"dvh6"_fourcc, Pixels::kDV100_1080i60, FieldType::UpperFirst, 480'000, kRaster1080i60},
    {"dvhp"_fourcc, Pixels::kDV100_720p60, FieldType::Progressive, 0, kRaster720p},
    {"dvhq"_fourcc, Pixels::kDV100_720p50, FieldType::Progressive, 0, kRaster720p},
    {.codec = "dvn1"_fourcc, .raster = kSquarePixels},
    {.codec = "dvn5"_fourcc, .raster = kSquarePixels},
    {.codec = "dvn7"_fourcc, .raster = kSquarePixels},
    {.codec = "dvp1"_fourcc, .raster = kSquarePixels},
    {.codec = "dvp5"_fourcc, .raster = kSquarePixels},
    {.codec = "dvp7"_fourcc, .raster = kSquarePixels},
};

bool IsFilmRate(uint64_t timescale, uint64_t frameDuration)
{
    // Both bounds are exclusive. 24000/1001 passes, as 23023 < 24000 < 25025, but 25/1 fails. The
    // 64-bit parameters keep the products of 32-bit values from wrapping.
    return timescale > 23 * frameDuration && timescale < 25 * frameDuration;
}

} // namespace

DVCodec DescribeDVCodec(FourCC codec)
{
    const auto* found = std::ranges::find(kDVCodecs, codec, &DVCodec::codec);
    return found == std::end(kDVCodecs) ? DVCodec{codec} : *found;
}

uint32_t ClampDVSampleSize(uint32_t sampleSize, FourCC codec)
{
    const uint32_t frameBytes = DescribeDVCodec(codec).frameBytes;
    // A 'dvc ' sample of 120'500 bytes is cut to 120'000; a shorter one keeps its size.
    return frameBytes == 0 ? sampleSize : std::min(sampleSize, frameBytes);
}

// The interlaced 1080-line codecs also carry progressive film-rate pictures.
FieldType GetDVFieldType(FourCC codec, uint32_t timescale, uint32_t frameDuration)
{
    const FieldType type = DescribeDVCodec(codec).fieldType;
    return type == FieldType::UpperFirst && IsFilmRate(timescale, frameDuration) ? FieldType::Progressive
                                                                                 : type;
}

} // namespace Tarquil
