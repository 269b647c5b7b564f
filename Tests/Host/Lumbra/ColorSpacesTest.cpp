/*
 * Converts single pixels between color spaces and holds them against published values, with alpha
 * expected to pass through unchanged.
 */
#include <Lumbra/ColorSpaces.h>

#include <gmock/gmock.h>

using namespace Lmb;
using testing::FloatNear;
using testing::Pointwise;

TEST(ColorSpaces, PublishedLevelsAndPrimariesArriveInRec709)
{
    const struct {
        ColorSpace space;
        float whiteNits;
        FloatPixel signal, expected;
    } cases[] = {
        {PQColorSpace(), 100, {0.50808F, 0.50808F, 0.50808F, 0.25F}, {1, 1, 1, 0.25F}},
        {PQColorSpace(), 10'000, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {HLGColorSpace(), 203, {0.75F, 0.75F, 0.75F, 1}, {1, 1, 1, 1}},
        {HLGColorSpace(), 203, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {Rec709ColorSpace(), 100, {0.2F, 0.5F, 0.9F, 1}, {0.2F, 0.5F, 0.9F, 1}},
        {Rec2020ColorSpace(), 100, {0, 0, 1, 1}, {-0.188F, -0.420F, 1.235F, 1}},
    };
    for (auto [space, whiteNits, pixel, expected] : cases) {
        // The scale makes whiteNits come out as 1: PQ's 0.50808 stands for 100 nits, and 100 * (1
        // / 100) = 1.
        space.ConvertPixelsToRec709({&pixel, 1}, ScaleMatrix(1 / whiteNits));
        EXPECT_THAT(pixel, Pointwise(FloatNear(0.002F), expected));
    }
}

TEST(ColorSpaces, Rec2020RedComesOutOfItsYUV)
{
    // V, U, Y, A go in and B, G, R, A come out. Red has Y = 0.2627 and U = -0.2627 / 1.8814 =
    // -0.13963.
    FloatPixel pixel{0.5F, -0.13963F, 0.2627F, 0.5F};
    Rec2020ColorSpace().ConvertPixelsFromYUVtoRGB({&pixel, 1});
    EXPECT_THAT(pixel, Pointwise(FloatNear(0.001F), FloatPixel{0, 0, 1, 0.5F}));
}
