/*
 * Checks that a tag holds its first character in the highest byte and a pixel format in the
 * lowest.
 */
#include <zebmediatypes/FourCC.h>

#include <gtest/gtest.h>

TEST(FourCC, TagsAndPixelFormatsHaveOppositeByteOrders)
{
    EXPECT_EQ(static_cast<uint32_t>("MooV"_fourcc), 0x4D6F6F56u);
    EXPECT_EQ(static_cast<uint32_t>("bgra"_pixels), 0x61726762u);
    EXPECT_EQ(CharacterAt("\xA9nam"_fourcc, 0), '\xA9');
    EXPECT_EQ(CharacterAt("@pch"_pixels, 0), '@');
}
