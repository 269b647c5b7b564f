/*
 * Converts rows of float pixels in place: from Y, U, V to R, G, B, and from a colour space's own
 * R, G, B signal to that of Rec. 709. The latter decodes the signal to nits, applies scale and
 * primaries in linear light, then encodes with the display gamma. A YUV row has to pass through
 * the former first.
 */
#include <Lumbra/ColorSpaces.h>

#include "ColorMath.h"

#include <PixelFormatTable.h>
#include <algorithm>

namespace Lmb {
namespace {

// Linear light, as in BT.2407.
constexpr Matrix3x3 kRec2020ToRec709{
    {{1.6605F, -0.5876F, -0.0729F}, {-0.1246F, 1.1329F, -0.0083F}, {-0.0182F, -0.1006F, 1.1188F}}};

// Pixels keep their components in the opposite order to the matrices'.
Vector3 ColumnOf(const FloatPixel& pixel)
{
    return {pixel[2], pixel[1], pixel[0]};
}

void SetColor(FloatPixel& pixel, const Vector3& column)
{
    std::ranges::reverse_copy(column, pixel.begin());
}

template <class Curve>
Vector3 Each(const Vector3& values, Curve curve)
{
    return {curve(values[0]), curve(values[1]), curve(values[2])};
}

float GammaToNits(float signal)
{
    constexpr float kWhiteNits = 100;
    return kWhiteNits * SignalToLight(signal);
}

// The constants have the names that SMPTE ST 2084 gives them.
float PQToNits(float signal)
{
    constexpr float kPeakNits = 10'000;
    constexpr float m1 = 2610.F / 16384, m2 = 2523.F / 4096 * 128;
    constexpr float c1 = 3424.F / 4096, c2 = 2413.F / 4096 * 32, c3 = 2392.F / 4096 * 32;
    // The clamp keeps the divisor below at c2 - c3 = 0.164 or more; a signal of 1 gives 0.164 /
    // 0.164 and so the full peak. Near black, the maximum with 0 keeps a negative base from `pow`,
    // which would give NaN.
    const float power = std::pow(std::clamp(signal, 0.F, 1.F), 1 / m2);
    return kPeakNits * std::pow(std::max(power - c1, 0.F) / (c2 - c3 * power), 1 / m1);
}

// And these, the names of BT.2100.
float HLGToSceneLight(float signal)
{
    constexpr float a = 0.17883277F, b = 0.28466892F, c = 0.55991073F;
    constexpr float kKnee = 0.5F;
    signal = std::max(signal, 0.F);
    // The branches meet at the knee, where 0.25 / 3 and (0.715 + 0.285) / 12 both make 1/12. A
    // signal of 1 gives 1.
    return signal <= kKnee ? signal * signal / 3 : (std::exp((signal - c) / a) + b) / 12;
}

Vector3 HLGToNits(const Vector3& signal)
{
    constexpr float kPeakNits = 1000;
    constexpr float kSystemGamma = 1.2F;
    const Vector3 scene = Each(signal, HLGToSceneLight);
    // The matrix's first row holds the luma weights. One factor for all three components keeps
    // their ratios: grey at a scene light of 1/12 comes out at 1000 * (1/12)^1.2, about 51 nits.
    const float luminance = (MatrixFromRGB(HostPixels::YUVMatrix::Rec2020) * scene)[0];
    return ScaleMatrix(kPeakNits * std::pow(luminance, kSystemGamma - 1)) * scene;
}

} // namespace

void ColorSpace::ConvertPixelsFromYUVtoRGB(std::span<FloatPixel> row) const
{
    using enum HostPixels::YUVMatrix;
    const Matrix3x3 toRGB = MatrixToRGB(mPrimaries == Primaries::Rec2020 ? Rec2020 : Rec709);
    for (FloatPixel& pixel : row)
        SetColor(pixel, toRGB * ColumnOf(pixel));
}

void ColorSpace::ConvertPixelsToRec709(std::span<FloatPixel> row, const Matrix3x3& scale) const
{
    // The scale acts on nits, before the primaries change, and has to bring white to 1 for
    // LightToSignal: 1/100 does so for the gamma curve. Colours outside Rec. 709 get negative
    // components, which LightToSignal mirrors instead of cutting off.
    const Matrix3x3 toRec709 = mPrimaries == Primaries::Rec2020 ? kRec2020ToRec709 * scale : scale;
    for (FloatPixel& pixel : row) {
        const Vector3 nits = mTransfer == Transfer::HLG
                                 ? HLGToNits(ColumnOf(pixel))
                                 : Each(ColumnOf(pixel), mTransfer == Transfer::PQ ? PQToNits : GammaToNits);
        SetColor(pixel, Each(toRec709 * nits, LightToSignal));
    }
}

} // namespace Lmb
