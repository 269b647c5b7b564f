/*
 * Sorts codec tags into families through one constant table and answers yes-or-no questions about
 * them. GroupOf searches the table for a tag, and the predicates look at the family or the traits
 * of the group it returns. A new tag therefore needs an entry in the right group, not a change in
 * the predicates.
 */
#include "CodecFamilies.h"

#include "DebugSettings.h"

#include <algorithm>
#include <string_view>

namespace Tarquil {

namespace {

using enum CodecFamily;

// Unscoped, so that traits can be combined with a bar and stored as unsigned.
enum CodecTrait : unsigned { kNoTraits = 0, kChroma422 = 1, kChroma444 = 2, kFieldCoded = 4 };

struct CodecGroup {
    CodecFamily family;
    std::string_view codecs; // four characters each, with a bar between them
    unsigned traits = kNoTraits;
};

// Tags are case-sensitive and padded with spaces to four characters. AVmp counts as IMX here, not
// as DNx.
constexpr CodecGroup kCodecGroups[] = {
    {Uncompressed, "raw |r210|R10k|R10g|v210|2vuy|UYVY"},
    {DV, "dvc |dvcp|dvpp|dv5n|dv5p|dvh2|dvh3|dvh5|dvh6|dvhp|dvhq|dvn1|dvn5|dvn7|dvp1|dvp5|dvp7"},
    {DV, "dsvd|dsvp|dsvn|dsv2|05vd|1hvd|25vd"}, // tags of other containers, stored backwards
    {ProRes, "apch|apcn|apcs|apco"},
    {ProRes, "ap4h|ap4x", kChroma444},
    {ProResRaw, "aprh|aprn"},
    {DNx, "AVdn|AVdh"},
    {AVCIntra, "ai12|ai13|ai15|ai16|ai1p|ai1q|ai52|ai53|ai55|ai56|ai5p|ai5q"},
    {IMX, "mx3n|mx4n|mx5n|mx3p|mx4p|mx5p|AVmp"},
    {CanonRaw, "CRAW"},
    {CineForm, "CFHD"},
    {Hap, "Hap1|Hap5|HapM|HapY"},
    {JPEG, "jpeg"},
    {JPEG2000, "mjp2"},
    {PNG, "png "},
    {Animation, "rle "},
    {HDV, "hdv1|hdv4|hdv5|hdv6|hdv7|hdv8|hdv9|hdva|HDV1|HDV2"},
    {HDV, "hdv2|hdv3", kFieldCoded},
    {XDCAM, "xdv1|xdv4|xdv5|xdv6|xdv7|xdv8|xdv9|xdva|xdvd|xdve|xdvf|xdhd|XCEX"},
    {XDCAM, "xdv2|xdv3|xdvb|xdvc", kFieldCoded},
    {XDCAM, "xd59|xd5a|xd5d|xd5e|xd5f|xdh2", kChroma422},
    {XDCAM, "xd5b|xd5c", kChroma422 | kFieldCoded},
    {PlainMPEG2, "m2v1"},
};

constexpr size_t kCodecSpacing = 5;
// A list of n tags is 5n - 1 characters long, so two tags take 9. GroupOf relies on this when it
// reads four characters at every step without a bounds check.
static_assert(std::ranges::all_of(kCodecGroups, [](const CodecGroup& group) {
    return (group.codecs.size() + 1) % kCodecSpacing == 0;
}));

CodecGroup GroupOf(FourCC codec)
{
    for (const CodecGroup& group : kCodecGroups) {
        for (size_t at = 0; at < group.codecs.size(); at += kCodecSpacing) {
            const std::string_view tag = group.codecs.substr(at);
            if (zebmediatypes::MakeFourCC(tag[0], tag[1], tag[2], tag[3]) == codec) return group;
        }
    }
    // An unlisted tag gets a group without traits, so the predicates answer false for it.
    return {Unknown, {}};
}

} // namespace

CodecFamily FamilyOf(FourCC codec)
{
    return GroupOf(codec).family;
}

bool IsUncompressedCodec(FourCC codec)
{
    return FamilyOf(codec) == Uncompressed;
}

bool IsDVCodec(FourCC codec)
{
    return FamilyOf(codec) == DV;
}

bool IsDNxCodec(FourCC codec)
{
    return FamilyOf(codec) == DNx;
}

bool IsAVCIntraCodec(FourCC codec)
{
    return FamilyOf(codec) == AVCIntra;
}

bool IsIMXCodec(FourCC codec)
{
    return FamilyOf(codec) == IMX;
}

bool IsCanonRawCodec(FourCC codec)
{
    return FamilyOf(codec) == CanonRaw;
}

bool IsCineFormCodec(FourCC codec)
{
    return FamilyOf(codec) == CineForm;
}

bool IsHapCodec(FourCC codec)
{
    return FamilyOf(codec) == Hap;
}

bool IsJPEG2000Codec(FourCC codec)
{
    return FamilyOf(codec) == JPEG2000;
}

bool IsAnimationCodec(FourCC codec)
{
    return FamilyOf(codec) == Animation;
}

bool IsProResRawCodec(FourCC codec)
{
    return FamilyOf(codec) == ProResRaw;
}

bool IsHDVCodec(FourCC codec)
{
    return FamilyOf(codec) == HDV;
}

bool IsXDCAMCodec(FourCC codec)
{
    return FamilyOf(codec) == XDCAM;
}

// The raw variants are a family of their own but count as ProRes here; IsProResRawCodec tells them
// apart.
bool IsProResCodec(FourCC codec)
{
    return FamilyOf(codec) == ProRes || IsProResRawCodec(codec);
}

// Tests the trait alone, which only a ProRes group carries. Giving it to another family would
// change this answer.
bool IsProRes4444Codec(FourCC codec)
{
    return GroupOf(codec).traits & kChroma444;
}

// IMX tags answer false here, as their family isn't among the three.
bool IsMPEG2Codec(FourCC codec)
{
    const CodecFamily family = FamilyOf(codec);
    return family == HDV || family == XDCAM || family == PlainMPEG2;
}

bool IsMPEG2422Codec(FourCC codec)
{
    return GroupOf(codec).traits & kChroma422;
}

// True only for some HDV and XDCAM tags, the groups that carry the trait.
bool IsFieldCodedMPEG2Codec(FourCC codec)
{
    return GroupOf(codec).traits & kFieldCoded;
}

bool IsAnimationNativeDecoderEnabled()
{
    // One object serves all calls, and constinit has the compiler reject it unless it can be
    // initialized at compile time.
    static constinit Importer::CachedBoolSetting setting("Tarq.AnimationNativeDecoderEnabled", true);
    return setting.Get();
}

} // namespace Tarquil
