// The importer reads a few bits of the host's descriptions and of the renderer's codes. These tests hold
// those readings against what the host's table says of every format it has.
#include "PixelDescription.h"

#include <HostConfiguration.h>
#include <PixelFormatTable.h>

#include <gtest/gtest.h>

#include <set>

namespace {

namespace Description = Importer::PixelDescription;
namespace Renderer = Importer::PixelDescription::Renderer;
using HostPixels::ChromaSubsampling;
using HostPixels::PixelLayout;

// Each test runs with the friendly host and with the strict one, whose descriptions carry bits that the
// importer doesn't read, and whose renderer numbers the formats that the importer doesn't name differently.
class PixelDescription : public testing::TestWithParam<Host::Profile> {
protected:
    void SetUp() override { Host::GetConfiguration().profile = GetParam(); }
    // Puts the whole configuration back to its defaults, so that no later test inherits the strict
    // profile.
    void TearDown() override { Host::GetConfiguration() = {}; }
};

INSTANTIATE_TEST_SUITE_P(Profiles, PixelDescription,
                         testing::Values(Host::Profile::Friendly, Host::Profile::Strict));

// Spells a code as its four characters, so that a failure names the format rather than a number.
std::string NameOf(HostPixelFormat code)
{
    std::string name;
    for (int index = 0; index < 4; ++index)
        name += CharacterAt(code, index);
    return name;
}

TEST_P(PixelDescription, WordsAreTheHostsOwn)
{
    // The low 32 bits hold the code with its first character in the lowest byte: "bgra" ends in
    // 0x61726762, where 0x62 is the b. The bits above describe the format, so "bgra" and "Bgra"
    // differ there as well as in their code. Both profiles must give exactly these words.
    const std::pair<HostPixelFormat, uint64_t> words[] = {
        {"VUYA"_pixels, 0x801a141595556}, {"vUYa"_pixels, 0x801bb61595576}, {"bgra"_pixels, 0x8012061726762},
        {"bgrx"_pixels, 0x8032078726762}, {"Bgra"_pixels, 0x8012461726742}, {"Bgrx"_pixels, 0x8032478726742},
        {"BGra"_pixels, 0x8013a61724742}, {"RGB1"_pixels, 0x8002231424752}, {"uyv7"_pixels, 0x808a137767975},
        {"v211"_pixels, 0x808a331313276},
    };
    for (const auto& [code, word] : words)
        EXPECT_EQ(Ost::SDKToKlsPixelFormat(code).value, word) << NameOf(code);
}

TEST_P(PixelDescription, BitsAgreeWithTheHostsTable)
{
    // Goes through the host's whole table, so a format added there is checked here without further
    // work.
    for (const HostPixels::Format& format : HostPixels::KnownFormats()) {
        const auto word = Ost::SDKToKlsPixelFormat(format.code);
        SCOPED_TRACE(NameOf(format.code));
        // Converting to a word and back must lose nothing, as the code is part of the word.
        EXPECT_EQ(Ost::KlsToSDKPixelFormat(word), format.code);
        EXPECT_FALSE(Description::IsPassThrough(word));
        EXPECT_EQ(Description::IsOrdinary(word), format.IsUncompressed());
        EXPECT_EQ(Description::IsPacked(word), format.IsPacked());
        EXPECT_EQ(Description::IsYUV(word), format.IsYUV());
        EXPECT_EQ(Description::HasAlpha(word), format.HasAlpha());
        EXPECT_EQ(Description::IsFullRange(word), format.IsFullRange());
        EXPECT_EQ(Description::DepthOf(word), format.depth);
        // Compressed formats have no bits per channel and must give 0, though their depth is still
        // compared above.
        EXPECT_EQ(Description::BitsPerChannel(word),
                  format.IsUncompressed() ? Ost::ChannelBitDepthToEncodingBitDepth(format.depth) : 0);
    }
}

TEST_P(PixelDescription, CodesWithoutAFormatKeepOnlyTheirCode)
{
    // None of these codes has a format. The two that begin with a sign count as pass-through,
    // "what" does not, and none of them may seem ordinary or seem to have alpha.
    for (const HostPixelFormat code : {"@pch"_pixels, "_abc"_pixels, "what"_pixels}) {
        const auto word = Ost::SDKToKlsPixelFormat(code);
        EXPECT_EQ(Ost::KlsToSDKPixelFormat(word), code);
        EXPECT_EQ(Description::IsPassThrough(word), code != "what"_pixels);
        EXPECT_FALSE(Description::IsOrdinary(word) || Description::HasAlpha(word));
        EXPECT_EQ(Description::BitsPerChannel(word), 0);
        EXPECT_EQ(Lmb_ZEBPixelFormatToLmbPixelFormat(word), HostPixels::kNoRendererFormat);
        EXPECT_EQ(Renderer::ChromaOf(Renderer::CodeOf(code)), Renderer::Chroma::Unknown);
    }
    // With nothing known about the format, the descriptive upper half of the word stays zero.
    EXPECT_EQ(Ost::SDKToKlsPixelFormat("what"_pixels).value >> 32, 0);
}

TEST_P(PixelDescription, TheRenderersCodesFollowTheRulesThatTheImporterReads)
{
    // The importer has constants for these renderer codes, so they must be the same under both
    // profiles, unlike the codes of other formats.
    const std::pair<HostPixelFormat, LmbPixelFormat> named[] = {
        {Pixels::kBGRA8, Renderer::kBGRA8},   {Pixels::kBGRX8, Renderer::kBGRX8},
        {Pixels::kARGB8, Renderer::kARGB8},   {Pixels::kUYVY8_601, Renderer::kUYVY8},
        {Pixels::kV210_601, Renderer::kV210},
    };
    for (const auto& [format, code] : named)
        EXPECT_EQ(Renderer::CodeOf(format), code) << NameOf(format);

    std::set<LmbPixelFormat> seen;
    // Starts with the packed 4:2:2 codes that the importer knows. The loop strikes out each one
    // that some format has, so what is left at the end belongs to none.
    std::set<LmbPixelFormat> used{Renderer::kPacked422, Renderer::kOtherPacked422};
    for (const HostPixels::Format& format : HostPixels::KnownFormats()) {
        const LmbPixelFormat code = Renderer::CodeOf(format.code);
        SCOPED_TRACE(NameOf(format.code));
        // insert reports false for a code already seen, which would mean that two formats share it
        // and that the lookup back to a format is ambiguous.
        EXPECT_TRUE(seen.insert(code).second) << "shared code " << code;
        EXPECT_EQ(HostPixels::DescribeRendererFormat(code).code, format.code);
        used.erase(code);

        // Subsamplings that the importer doesn't tell apart, or that a format lacks, all come down
        // to Unknown.
        const auto expected = [&] {
            switch (format.subsampling) {
            case ChromaSubsampling::k444: return Renderer::Chroma::k444;
            case ChromaSubsampling::k422: return Renderer::Chroma::k422;
            case ChromaSubsampling::k420: return Renderer::Chroma::k420;
            default: return Renderer::Chroma::Unknown;
            }
        }();
        EXPECT_EQ(Renderer::ChromaOf(code), expected);
        EXPECT_EQ(Renderer::IsPlanar420(code),
                  format.layout == PixelLayout::Planar && format.subsampling == ChromaSubsampling::k420);
        if (format.IsPacked() && format.subsampling == ChromaSubsampling::k422)
            EXPECT_TRUE(Renderer::IsPacked422(code));
        EXPECT_EQ(Renderer::HasStraightAlpha(code), format.HasAlpha());
    }
    EXPECT_TRUE(used.empty()) << "a packed 4:2:2 code that names no format";
}

TEST_P(PixelDescription, PlanarBuffersLieWhereTheHostPutsThem)
{
    // Two bytes a pixel are the most that either layout below needs: 6144 for UYVY, against 4608
    // for planar 4:2:0.
    alignas(16) static uint8_t buffer[64 * 48 * 2];
    uint8_t* planes[kLmbMaxPlanes]{};
    ptrdiff_t rowBytes[kLmbMaxPlanes]{};
    ASSERT_TRUE(
        Lmb_GetPlanarBuffers(buffer, Renderer::CodeOf(Pixels::kMPEG2Planar_709), 64, 48, planes, rowBytes));
    EXPECT_EQ(planes[0], buffer);
    // The luma plane takes 64 * 48 = 3072 bytes. Each chroma plane is halved both ways to 32 * 24
    // = 768, so the third plane starts at 3840, with no padding in between.
    EXPECT_EQ(planes[1], buffer + 64 * 48);
    EXPECT_EQ(planes[2], buffer + 64 * 48 + 32 * 24);
    EXPECT_EQ(rowBytes[1], 32);

    // The arrays still hold the three planes from above, so the null second plane shows that the
    // call clears the entries that a packed format doesn't use.
    ASSERT_TRUE(Lmb_GetPlanarBuffers(buffer, Renderer::kUYVY8, 64, 48, planes, rowBytes));
    EXPECT_EQ(planes[0], buffer);
    EXPECT_EQ(rowBytes[0], 128);
    EXPECT_EQ(planes[1], nullptr);
    EXPECT_FALSE(Lmb_GetPlanarBuffers(buffer, HostPixels::kNoRendererFormat, 64, 48, planes, rowBytes));
}

} // namespace
