// The colour spaces from which pictures can be brought to Rec. 709.
#pragma once

#include <array>
#include <span>

namespace Lmb {

// One pixel of a four-component float format: B, G, R, A or V, U, Y, A. Alpha is never touched.
using FloatPixel = std::array<float, 4>;

// Row by row, applied to the column R, G, B.
using Matrix3x3 = std::array<std::array<float, 3>, 3>;

constexpr Matrix3x3 ScaleMatrix(float scale)
{
    return {{{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}}};
}

class ColorSpace {
public:
    // V, U, Y to B, G, R with this space's matrix, in place.
    void ConvertPixelsFromYUVtoRGB(std::span<FloatPixel> row) const;

    // In place: B, G, R signal to light in cd/m², times the scale (1 / the luminance that is to become
    // white), to Rec. 709 primaries, to a Rec. 709 signal. What lies beyond white or the gamut isn't clipped.
    void ConvertPixelsToRec709(std::span<FloatPixel> row, const Matrix3x3& scale) const;

protected:
    enum class Primaries { Rec709, Rec2020 };
    enum class Transfer { Gamma, PQ, HLG };

    constexpr ColorSpace(Primaries primaries, Transfer transfer) : mPrimaries(primaries), mTransfer(transfer)
    {}

private:
    Primaries mPrimaries;
    Transfer mTransfer;
};

// These two are shown as BT.1886 has it, with white at 100 cd/m².
struct Rec709ColorSpace : ColorSpace {
    constexpr Rec709ColorSpace() : ColorSpace(Primaries::Rec709, Transfer::Gamma) {}
};

struct Rec2020ColorSpace : ColorSpace {
    constexpr Rec2020ColorSpace() : ColorSpace(Primaries::Rec2020, Transfer::Gamma) {}
};

// SMPTE ST 2084, up to 10,000 cd/m².
struct PQColorSpace : ColorSpace {
    constexpr PQColorSpace() : ColorSpace(Primaries::Rec2020, Transfer::PQ) {}
};

// BT.2100 hybrid log-gamma on a display of 1,000 cd/m², where a signal of 75% is 203 cd/m².
struct HLGColorSpace : ColorSpace {
    constexpr HLGColorSpace() : ColorSpace(Primaries::Rec2020, Transfer::HLG) {}
};

} // namespace Lmb
