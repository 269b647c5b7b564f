// The published matrices and curves that conversions and colour spaces have in common.
#pragma once

#include <Lumbra/ColorSpaces.h>
#include <zebmediatypes/PixelFormat.h>

#include <PixelFormatTable.h>
#include <cmath>

namespace Lmb {

using Vector3 = std::array<float, 3>;

Vector3 operator*(const Matrix3x3& matrix, const Vector3& column);
Matrix3x3 operator*(const Matrix3x3& left, const Matrix3x3& right);

// Between R, G, B and Y, U, V, with luma from 0 to 1 and chroma from -0.5 to 0.5. The identity for RGB.
Matrix3x3 MatrixToRGB(HostPixels::YUVMatrix matrix);
Matrix3x3 MatrixFromRGB(HostPixels::YUVMatrix matrix);

// BT.1886 with white at 1, mirrored below black.
inline constexpr float kDisplayGamma = 2.4F;

inline float SignalToLight(float signal)
{
    return std::copysign(std::pow(std::abs(signal), kDisplayGamma), signal);
}

inline float LightToSignal(float light)
{
    return std::copysign(std::pow(std::abs(light), 1 / kDisplayGamma), light);
}

} // namespace Lmb
