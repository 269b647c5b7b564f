/*
 * Checks the codec factory, the DNx table, the frame header parsers, the raw helpers and the H.264
 * slice test. Where a bitstream is needed, CodedClip has ffmpeg encode one, so the expected values
 * are checked against an independent encoder. The factory test changes registrations and a
 * configuration that the whole process shares, and puts them back at its end.
 */
#include "CodecRegistry.h"
#include "CodedClip.h"
#include "H264SliceEdges.h"
#include "HostConfiguration.h"

#include <Brasque/DNx.h>
#include <Brasque/FrameHeaders.h>
#include <Brasque/RawUtilities.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ranges>

using namespace Brasque;
using namespace Pixels;
using namespace Testing;

TEST(CodecFactory, HasOnlyWhatItIsGiven)
{
    using enum CodecVendor;
    DecompressorPtr made;
    EXPECT_FALSE(CodecFactory::IsDecompressorAvailable("CRAW"_fourcc, Default));
    EXPECT_EQ(CodecFactory::MakeDecompressor("aprn"_fourcc, made, Default), CodecErrorType::Unsupported);
    EXPECT_FALSE(IsIntelHWDecodeEnabled() || CodecFactory::IsDecompressorAvailable(kCodecAVCIntra, Intel));
    EXPECT_TRUE(CodecFactory::IsCompressorAvailable(kCodecDNx));

    // Any decompressor will do, since the check is that the factory gives back the very object
    // that the registered maker returned.
    DecompressorPtr standIn;
    ASSERT_EQ(CodecFactory::MakeDecompressor("jpeg"_fourcc, standIn, Default), CodecErrorType::None);
    RegisterDecompressor("CRAW"_fourcc, Default, [&] { return standIn; });
    Host::GetConfiguration().hardwareDecoders = {Intel};
    Host::GetConfiguration().missingCodecs = {kCodecDNx};
    EXPECT_EQ(CodecFactory::MakeDecompressor("CRAW"_fourcc, made, Default), CodecErrorType::None);
    EXPECT_EQ(made, standIn);
    EXPECT_TRUE(IsIntelHWDecodeEnabled() && CodecFactory::IsDecompressorAvailable(kCodecAVCIntra, Intel));
    EXPECT_FALSE(CodecFactory::IsCompressorAvailable(kCodecDNx));

    // An empty maker withdraws the registration. The first one refers to a local variable, so it
    // mustn't outlive this test.
    RegisterDecompressor("CRAW"_fourcc, Default, {});
    Host::GetConfiguration() = {};
    EXPECT_FALSE(CodecFactory::IsDecompressorAvailable("CRAW"_fourcc, Default));
}

TEST(DNx, TheTableAgreesWithAnEncoder)
{
    // Bit rate, depth and interlacing choose the DNxHD flavour, and the profile chooses the DNxHR
    // one. The DNxHR rows have uncommon sizes, so the byte count is checked as a function of width
    // and height.
    const struct {
        std::string size, encoding;
        std::u16string name;
    } cases[] = {
        {"1920x1080", "-b:v 36M -pix_fmt yuv422p", u"DNxHD 36"},
        {"1920x1080", "-b:v 185M -pix_fmt yuv422p10le -flags +ildct", u"DNxHD 185X"},
        {"1440x1080", "-b:v 120M -pix_fmt yuv422p -flags +ildct", u"DNxHD 120"},
        {"1280x720", "-b:v 60M -pix_fmt yuv422p", u"DNxHD 60"},
        {"256x120", "-profile:v dnxhr_lb -pix_fmt yuv422p", u"DNxHR LB"},
        {"722x486", "-profile:v dnxhr_sq -pix_fmt yuv422p", u"DNxHR SQ"},
        {"500x300", "-profile:v dnxhr_444 -pix_fmt gbrp10le", u"DNxHR 444"},
    };
    for (const auto& [size, encoding, name] : cases) {
        // The two characters after "-b:v " keep the names of the 1920x1080 clips apart, as "36"
        // and "18". The profile rows give "il" each, and differ by their sizes.
        const CodedClip clip("table-" + size + encoding.substr(5, 2), size, "-c:v dnxhd " + encoding, "null",
                             1);
        const Bytes& frame = clip.samples[0];
        // The header holds the compression ID with its high byte first: 0x04 0xEA is 1258.
        const int32_t id = frame[42] << 8 | frame[43];
        const auto [width, height] = std::pair(clip.video.width, clip.video.height);
        EXPECT_EQ(GetCompressedFrameSizeFromCompressionID(id, width, height), std::ssize(frame)) << id;
        EXPECT_EQ(IsDeepDNxHDFlavor(id), encoding.find("10le") != std::string::npos) << id;
        EXPECT_EQ(GetDNxOverrideThinRasterSize(id), width == 1440 ? width : 0) << id;
        // A DNxHD name states the bit rate at a given frame rate, so this must be the 25 frames a
        // second that ffmpeg's test source runs at by default.
        EXPECT_TRUE(MakeDNxHDString(id, zebmediatypes::FrameRate(zebmediatypes::kTicksPerSecond / 25)) ==
                    name)
            << id;
    }
    EXPECT_FALSE(GetIsValidCompressionID(0) || GetIsValidCompressionID(1236));
    // A byte count too large to represent is answered with 0, not with a wrapped number.
    EXPECT_EQ(GetCompressedFrameSizeFromCompressionID(1270, INT32_MAX, INT32_MAX), 0);
}

TEST(FrameHeaders, ProRes)
{
    const CodedClip plain("header-422", "64x48", "-c:v prores_ks -pix_fmt yuv422p10le", "null", 1);
    const auto untagged = ProResHeaderInfo::AnalyzeFrame(plain.samples[0]).value();
    EXPECT_TRUE(untagged.is422 && !untagged.hasAlpha && !untagged.HasColorInfo() && untagged.IsRec601());
    EXPECT_EQ(untagged.fieldType, FieldType::Progressive);

    // Turns round each flag that the plain clip was checked for, and has the lower field first.
    const CodedClip rich("header-4444", "64x48",
                         "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le -flags +ildct"
                         " -bsf:v prores_metadata=colorspace=bt709",
                         "setfield=bff", 1);
    Bytes sample = rich.samples[0];
    const auto tagged = ProResHeaderInfo::AnalyzeFrame(sample).value();
    EXPECT_TRUE(!tagged.is422 && tagged.hasAlpha && tagged.HasColorInfo() && !tagged.IsRec601());
    EXPECT_EQ(tagged.fieldType, FieldType::LowerFirst);

    // One byte less than the frame size, the "icpf" mark and the fixed part of the header take
    // together, which is 4 + 4 + 20.
    EXPECT_FALSE(ProResHeaderInfo::AnalyzeFrame(std::span(sample).first(27)));
    // Spoils the first letter of "icpf", without which the sample isn't a ProRes frame.
    sample[4] = 'x';
    EXPECT_FALSE(ProResHeaderInfo::AnalyzeFrame(sample));
}

TEST(FrameHeaders, Cineform)
{
    const std::pair<std::string, HostPixelFormat> cases[] = {
        {"yuv422p10le", kV210_601}, {"gbrp12le", kBGRX16}, {"gbrap12le", kBGRA16}};
    for (const auto& [pixels, best] : cases) {
        const CodedClip clip("header-" + pixels, "64x48", "-c:v cfhd -pix_fmt " + pixels, "null", 1);
        const auto info = FillCineformHeaderInfo(clip.samples[0]).value();
        // The list starts with the format that suits the encoding best and ends with the
        // compressed pass-through one.
        EXPECT_EQ(info.pixelFormats.front(), best);
        EXPECT_EQ(info.pixelFormats.back(), "@FHD"_pixels);
        EXPECT_EQ(info.fieldType, FieldType::Progressive);
        EXPECT_FALSE(FillCineformHeaderInfo(std::span(clip.samples[0]).first(51)));
    }
}

TEST(RawUtilities, CanonSettingsNameTheirColourSpace)
{
    const auto codes = [](uint32_t colorSpace, uint32_t gamma) {
        return GetSEIColorCodesFromOpaqueData({.colorSpace = colorSpace, .gamma = gamma}, kBGRX8);
    };
    EXPECT_EQ(codes(1, 6), (vmxSEIColorCodesRec{PrimariesCode::CinemaGamut, TransferCode::CanonLog3,
                                                MatrixCode::Identity, 8, 1, 1, 1}));
    EXPECT_EQ(codes(2, 3).primaries, PrimariesCode::BT709);
    EXPECT_FALSE(codes(2, 0x20002).isFromCamera);
    // Numbers that aren't known fall back to BT.709.
    EXPECT_EQ(codes(99, 99).transfer, TransferCode::BT709);
    EXPECT_EQ(RawKwrUtility::FromCanonRawColorSpaceToString(3, 4), "DCI-P3/DCI");
    // Joined, the three names are empty only if each of them is, so one comparison covers a known
    // space with an unmatched gamma and two ProRes RAW numbers.
    EXPECT_EQ(RawKwrUtility::FromCanonRawColorSpaceToString(3, 1) +
                  RawKwrUtility::FromProResRawColorSpaceToString(0) +
                  RawKwrUtility::FromProResRawColorSpaceToString(9),
              "");
}

namespace {

// Each unit of a sample with start codes, from its header byte to the next start code.
std::vector<std::span<const uint8_t>> UnitsOf(const Bytes& sample)
{
    // The units are views into the sample, which has to outlive them. Bytes ahead of the first
    // start code are left out: 0 0 1 A B 0 0 1 C gives the units A B and C.
    const std::array<uint8_t, 3> code{0, 0, 1};
    std::vector<std::span<const uint8_t>> units;
    auto at = std::ranges::search(sample, code).end();
    while (at != sample.end()) {
        // When there is no further code, the search gives an empty range at the end, so the last
        // unit takes the rest and the loop stops.
        const auto next = std::ranges::search(std::ranges::subrange(at, sample.end()), code);
        units.emplace_back(at, next.begin());
        at = next.end();
    }
    return units;
}

} // namespace

TEST(H264SliceEdges, OnlyFramesWhoseSlicesArentDeblockedAcrossTheirEdgesKeepThemApart)
{
    const std::string avcIntra = "-c:v libx264 -colorspace bt709 -avcintra-class 100 -pix_fmt yuv422p10le";
    const struct {
        std::string name, size, encoding;
        bool keepsApart;
    } cases[] = {
        {"frames", "1280x720", avcIntra + " -r 50", true},
        {"fields", "1920x1080", avcIntra + " -flags +ildct+ilme -top 1", false},
        {"deblocked", "256x128",
         "-c:v libx264 -pix_fmt yuv422p10le -slices 4 -g 1 -x264-params repeat-headers=1 -tag:v ai12",
         false}};
    for (const auto& [name, size, encoding, keepsApart] : cases) {
        const CodedClip clip("edges-" + name, size, encoding, "null", 1);
        const auto units = UnitsOf(clip.samples[0]);
        // Two parameter sets and a lone slice would make three units, and a lone slice has no edge
        // to be deblocked across.
        ASSERT_GT(units.size(), 3u) << name;
        EXPECT_EQ(KeepsSlicesApart(units), keepsApart) << name;
    }

    // Nothing can be told without the parameter sets, or from a slice header that is cut short.
    const CodedClip clip("edges-frames", "1280x720", avcIntra + " -r 50", "null", 1);
    auto units = UnitsOf(clip.samples[0]);
    const auto isParameterSet = [](std::span<const uint8_t> unit) {
        // An H.264 unit keeps its type in the low five bits of its header byte: 0x67 gives 7, a
        // sequence parameter set.
        const int type = unit[0] & kUnitTypeMask;
        return type == kSequenceParameterSet || type == kPictureParameterSet;
    };
    auto bare = units;
    std::erase_if(bare, isParameterSet);
    EXPECT_FALSE(KeepsSlicesApart(bare));
    // The parameter sets stay whole, so that the four bytes left of each other unit are the sole
    // reason for the answer.
    for (auto& unit : units)
        if (!isParameterSet(unit)) unit = unit.first(std::min<size_t>(unit.size(), 4));
    EXPECT_FALSE(KeepsSlicesApart(units));
}
