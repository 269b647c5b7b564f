/*
 * Decides whether a codec can decode straight to a reduced size by sending the question to the
 * rule for its family. Codecs without a rule are refused at every level, 0 included.
 */
#include "DecimatedSizes.h"

#include "CodecFamilies.h"
#include "DNxFormats.h"
#include "PixelDescription.h"
#include "ProResFormats.h"

#include <Ostrel/Environment.h>

#include <algorithm>

namespace Tarquil {

namespace {

constexpr HostPixelFormat kGPUPixelFormats[] = {
    "@v26"_pixels, "@y46"_pixels, "@y47"_pixels, "@y48"_pixels, "@y49"_pixels, "@y40"_pixels, "@y42"_pixels,
    "@y41"_pixels, "@y50"_pixels, "@y52"_pixels, "@y51"_pixels, "@y61"_pixels, "@y63"_pixels, "@y62"_pixels,
    "@y71"_pixels, "@y73"_pixels, "@y72"_pixels, "@v42"_pixels, "@v52"_pixels, "@v62"_pixels, "@v72"_pixels,
    "sv44"_pixels, "sv46"_pixels, "s4as"_pixels, "s4a6"_pixels, "s4ps"_pixels, "s4p6"_pixels, "s4xs"_pixels,
    "s4x6"_pixels, "sv22"_pixels, "sv20"_pixels,
};

constexpr int32_t kDeepestGPULevel = 3;
constexpr int32_t kDeepestWaveletLevel = 2;
constexpr int32_t kDeepestDNxHRLevel = 2;

bool HalvesEvenly(int32_t width, int32_t height, int32_t level)
{
    // This equals 2 to the power of level only for levels 1 and 2. The level is tested before any
    // division, so 0 is never a divisor. At level 1, 1920x1080 passes (960 and 540); at level 2 it
    // fails, as 270 isn't a multiple of 4.
    const int32_t divisor = 2 * level;
    return level > 0 && level <= kDeepestWaveletLevel && width / divisor % 2 == 0 &&
           height / divisor % 4 == 0;
}

bool CanDecimateDNxHR(zebmediatypes::PixelFormat format, int32_t level)
{
    return IsDNxDecimationEnabled() &&
           level <= (Importer::PixelDescription::HasAlpha(format) ? 0 : kDeepestDNxHRLevel);
}

} // namespace

bool IsDecodedOnGPU(HostPixelFormat format)
{
    return Ost::IsGPUAccelerationAvailable() && std::ranges::count(kGPUPixelFormats, format) != 0;
}

bool CanDecodeDecimatedSize(FourCC codec, zebmediatypes::PixelFormat format, int32_t width, int32_t height,
                            int32_t level)
{
    // This must come before the ProRes test, because IsProResCodec accepts ProRes RAW too and
    // would subject it to the draft rules, which demand 8-bit formats.
    if (IsProResRawCodec(codec) || IsDecodedOnGPU(Ost::KlsToSDKPixelFormat(format)))
        return level <= kDeepestGPULevel;
    if (IsProResCodec(codec)) return CanDecodeAtDraftSize(codec, format, width, height, level);
    if (IsCineFormCodec(codec) || IsCanonRawCodec(codec)) return HalvesEvenly(width, height, level);
    return codec == "AVdh"_fourcc && CanDecimateDNxHR(format, level);
}

} // namespace Tarquil
