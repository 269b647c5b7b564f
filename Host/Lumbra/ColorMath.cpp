/*
 * Derives the matrices between R, G, B and Y, U, V from one set of luma weights per standard, so
 * that the two directions undo each other up to rounding. The products chain such matrices and
 * apply them to single colours.
 */
#include "ColorMath.h"
#include <PixelFormatTable.h>

namespace Lmb {
namespace {

using HostPixels::YUVMatrix;

// The shares of R, G and B in luma.
Vector3 LumaWeights(YUVMatrix matrix)
{
    switch (matrix) {
    case YUVMatrix::Rec601: return {0.299F, 0.587F, 0.114F};
    case YUVMatrix::Rec2020: return {0.2627F, 0.6780F, 0.0593F};
    default: return {0.2126F, 0.7152F, 0.0722F};
    }
}

} // namespace

Vector3 operator*(const Matrix3x3& matrix, const Vector3& column)
{
    const auto dot = [&](const Vector3& row) {
        return row[0] * column[0] + row[1] * column[1] + row[2] * column[2];
    };
    return {dot(matrix[0]), dot(matrix[1]), dot(matrix[2])};
}

Matrix3x3 operator*(const Matrix3x3& left, const Matrix3x3& right)
{
    Matrix3x3 product{};
    for (size_t column = 0; column < product.size(); ++column) {
        // Each column of the product is `left` applied to that column of `right`, so the product
        // acts as `right` first and `left` after it.
        const Vector3 values = left * Vector3{right[0][column], right[1][column], right[2][column]};
        for (size_t row = 0; row < product.size(); ++row)
            product[row][column] = values[row];
    }
    return product;
}

Matrix3x3 MatrixToRGB(YUVMatrix matrix)
{
    if (matrix == YUVMatrix::RGB) return ScaleMatrix(1);
    const auto [red, green, blue] = LumaWeights(matrix);
    // For Rec. 709, v is 2 * (1 - 0.2126) = 1.5748. Green's row follows from luma being the
    // weighted sum of R, G and B.
    const float u = 2 * (1 - blue), v = 2 * (1 - red);
    return {{{1, 0, v}, {1, -u * blue / green, -v * red / green}, {1, u, 0}}};
}

Matrix3x3 MatrixFromRGB(YUVMatrix matrix)
{
    if (matrix == YUVMatrix::RGB) return ScaleMatrix(1);
    const auto [red, green, blue] = LumaWeights(matrix);
    // Dividing by u and v brings chroma to 0.5 at most: pure blue in Rec. 709 has luma 0.0722, so
    // U is 0.9278 / 1.8556 = 0.5.
    const float u = 2 * (1 - blue), v = 2 * (1 - red);
    return {
        {{red, green, blue}, {-red / u, -green / u, (1 - blue) / u}, {(1 - red) / v, -green / v, -blue / v}}};
}

} // namespace Lmb
