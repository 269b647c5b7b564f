/*
 * Builds small movies whose sample descriptions carry chosen extension boxes, and checks what
 * AvidQTMetaHelper makes of them. ARES and ADHR make the boxes; MetaOf writes them into a movie in
 * a scratch folder, parses it and hands its first track to the helper. The tests then question the
 * helper, or pass it with a sample's size to GetDNxHDAlphaType.
 */
#include "AvidQTMetaHelper.h"
#include "CapturedDiagnostics.h"
#include "HostConfiguration.h"
#include "MovieBuilder.h"

#include <Brasque/DNx.h>
#include <Pondrel/IPondrel.h>
#include <gtest/gtest.h>
#include <zebcore/Config.h>

namespace Tarquil {
namespace {

using namespace Testing;

constexpr int32_t kDNxHD1080i = 1242;
constexpr int32_t kDNxHR444 = 1270;

// By default two fields of 540 lines make up the 1080 lines of the picture.
Bytes ARES(int32_t id, uint32_t fieldHeight = 540, uint32_t fields = 2)
{
    return MakeBox("ARES"_fourcc,
                   {TextBytes("ARES0001"), Be32(id), Be32(1920), Be32(fieldHeight), Be32(fields)});
}

// What follows the version, the ID and twelve zero bytes is left to the caller, so that a test can
// vary its length with the version or cut it short.
Bytes ADHR(std::string_view version, const Bytes& rest)
{
    return MakeBox("ADHR"_fourcc, {TextBytes(version), Be32(kDNxHR444), Zeros(12), rest});
}

// One sample description for each list of extensions.
AvidQTMetaHelper MetaOf(FourCC codec, const std::vector<std::vector<Bytes>>& descriptions)
{
    TrackSpec track = MakeVideoTrack({}, {Zeros(4)});
    // The descriptions that come with the track are dropped, so that it has exactly those listed.
    track.descriptions.clear();
    for (const auto& extensions : descriptions)
        track.descriptions.push_back(
            MakeVideoDescription({.codec = codec, .width = 1920, .height = 1080, .extensions = extensions}));
    const ScratchFolder folder;
    const auto movie =
        QT::MakeParser()->OpenMovie(WriteMovie(folder / "dnx.mov", {.tracks = {track}}).u16string());
    return AvidQTMetaHelper(movie.value->GetTracks().front());
}

TEST(AvidQTMetaHelper, ReadsDNxHDDescriptions)
{
    // The description in the middle has no box at all, and that doesn't count as a difference. A
    // box with another ID does, as the last expectation shows.
    const auto meta = MetaOf("AVdn"_fourcc, {{ARES(kDNxHD1080i)}, {}, {ARES(kDNxHD1080i)}});
    EXPECT_EQ(meta.GetDNxHDCompressionID(), kDNxHD1080i);
    EXPECT_TRUE(meta.GetHasFields() && meta.GetAllImageDescriptionsIdentical());
    EXPECT_FALSE(meta.GetIsDNxHR() || meta.GetIsRGB() || meta.GetIsDeep() || meta.GetHasAlpha());

    // The box still states two fields, but each of 1080 lines, the full height, so the picture
    // isn't taken as interlaced.
    EXPECT_FALSE(MetaOf("AVdn"_fourcc, {{ARES(kDNxHD1080i, 1080)}}).GetHasFields());
    EXPECT_FALSE(
        MetaOf("AVdn"_fourcc, {{ARES(kDNxHD1080i)}, {}, {ARES(1243)}}).GetAllImageDescriptionsIdentical());
}

TEST(AvidQTMetaHelper, TakesTheColorRangeFromWhereTheVersionKeepsIt)
{
    const Bytes otherRange = MakeBox("ACLR"_fourcc, {TextBytes("ACLR0001"), Be32(1)});
    // The ACLR box is the same here as in the 0001 case below, where the flag is clear. That it is
    // set here shows that version 0002 takes the range from its own bytes; with those all zero it
    // is clear.
    const auto second = MetaOf("AVdh"_fourcc, {{ADHR("0002", {0, 1, 0, 1, 2, 0, 0, 0}), otherRange}});
    EXPECT_TRUE(second.GetColorRangeFlag() && second.GetHasAlpha() && second.IsDNxHRAlphaPremultiplied());
    EXPECT_FALSE(MetaOf("AVdh"_fourcc, {{ADHR("0002", Zeros(8))}}).GetColorRangeFlag());
    EXPECT_FALSE(MetaOf("AVdh"_fourcc, {{ADHR("0001", Zeros(4)), otherRange}}).GetColorRangeFlag());

    // With one byte in place of eight, the flag stays set and no alpha is reported.
    const auto cutShort = MetaOf("AVdh"_fourcc, {{ADHR("0002", {0})}});
    EXPECT_TRUE(cutShort.GetColorRangeFlag() && !cutShort.GetHasAlpha());
}

TEST(AvidQTMetaHelper, RaisesWithoutItsDataAndIsInertWithoutTheCodec)
{
    const CapturedDiagnostics captured;
    // Eleven bytes are too few for the 24 that ARES writes. GetHasAlpha then asserts and answers
    // false, while GetDNxHDCompressionID throws. GotAllData must be false for the || to reach
    // GetHasAlpha, whose assertion is the first one checked below.
    const auto meta = MetaOf("AVdn"_fourcc, {{MakeBox("ARES"_fourcc, {Zeros(11)})}});
    EXPECT_FALSE(meta.GotAllData() || meta.GetHasAlpha());
    EXPECT_THROW(meta.GetDNxHDCompressionID(), zebcore::config::HostError);
    const std::vector<std::string> assertions = captured.Assertions();
    ASSERT_EQ(assertions.size(), 2U);
    EXPECT_TRUE(assertions[0].starts_with("AvidQTMetaHelper:")) << assertions[0];
    EXPECT_NE(assertions[0].find(" AvidQTMetaHelper::GetHasAlpha: mGotAllData"), std::string::npos);

    // With the codec missing, even a complete box gives an ID of 0 and no exception.
    Host::GetConfiguration().missingCodecs = {Brasque::kCodecDNx};
    EXPECT_EQ(MetaOf("AVdn"_fourcc, {{ARES(kDNxHD1080i)}}).GetDNxHDCompressionID(), 0);
    // The configuration is shared, so later tests would miss the codec too if it weren't reset.
    Host::GetConfiguration() = {};
}

TEST(AvidQTMetaHelper, TellsAlphaByTheSampleSize)
{
    using enum DNxHDAlphaType;
    const auto meta = MetaOf("AVdn"_fourcc, {{ARES(kDNxHD1080i)}});
    const uint32_t frame = Brasque::GetCompressedFrameSizeFromCompressionID(kDNxHD1080i, 1920, 1080);
    // Alpha shows only in the sample's size. Uncompressed alpha adds a byte for each pixel,
    // 2,073,600 here; compressed alpha is recognized at twice the frame plus 4 bytes, but not at
    // twice plus 8.
    const std::pair<uint32_t, DNxHDAlphaType> cases[] = {{frame, None},
                                                         {frame + 1920 * 1080, Uncompressed},
                                                         {2 * frame + 4, Compressed},
                                                         {2 * frame + 8, None}};
    for (const auto& [size, type] : cases)
        EXPECT_EQ(GetDNxHDAlphaType({.size = size}, meta, 1920, 1080), type) << size;
}

} // namespace
} // namespace Tarquil
