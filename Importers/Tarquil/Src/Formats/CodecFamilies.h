// Sorts the video codecs that the importer knows into families.
#pragma once

#include <zebmediatypes/FourCC.h>

namespace Tarquil {

enum class CodecFamily {
    Unknown,
    Uncompressed,
    DV,
    ProRes,
    ProResRaw,
    DNx,
    AVCIntra,
    IMX,
    CanonRaw,
    CineForm,
    Hap,
    JPEG,
    JPEG2000,
    PNG,
    Animation,
    HDV,
    XDCAM,
    PlainMPEG2,
};

CodecFamily FamilyOf(FourCC codec);

bool IsUncompressedCodec(FourCC codec);
bool IsDVCodec(FourCC codec);
bool IsDNxCodec(FourCC codec);
bool IsAVCIntraCodec(FourCC codec);
bool IsIMXCodec(FourCC codec);
bool IsCanonRawCodec(FourCC codec);
bool IsCineFormCodec(FourCC codec);
bool IsHapCodec(FourCC codec);
bool IsJPEG2000Codec(FourCC codec);
bool IsAnimationCodec(FourCC codec);

// ProRes RAW included. For ProRes without it, compare the family.
bool IsProResCodec(FourCC codec);
bool IsProResRawCodec(FourCC codec);
bool IsProRes4444Codec(FourCC codec);

bool IsHDVCodec(FourCC codec);
bool IsXDCAMCodec(FourCC codec);
// Long-GOP MPEG-2: HDV, XDCAM and 'm2v1', but not IMX.
bool IsMPEG2Codec(FourCC codec);
bool IsMPEG2422Codec(FourCC codec);
bool IsFieldCodedMPEG2Codec(FourCC codec);

// A debug setting. Despite its name, it also governs the native reading of PCM sound.
bool IsAnimationNativeDecoderEnabled();

} // namespace Tarquil
