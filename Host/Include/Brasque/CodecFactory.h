// Which codecs the host has, and the making of their decompressors.
#pragma once

#include <Brasque/Decompressor.h>

namespace Brasque {

// JPEG, PNG, ProRes, CineForm and the RAW codecs go by the FourCC of their tracks; the others by these.
using CodecType = FourCC;

inline constexpr CodecType kCodecDNx = "dnhd"_fourcc;
inline constexpr CodecType kCodecAVCIntra = "avci"_fourcc;
inline constexpr CodecType kCodecHEVCIntra = "hvci"_fourcc;
inline constexpr CodecType kCodecIMX = "mp2i"_fourcc;
inline constexpr CodecType kCodecAnimation = "anim"_fourcc;
inline constexpr CodecType kCodecHap = "hap1"_fourcc;
inline constexpr CodecType kCodecJPEG2000 = "kaka"_fourcc;
inline constexpr CodecType kCodecH264 = "h264"_fourcc;
inline constexpr CodecType kCodecHEVC = "hevc"_fourcc;
inline constexpr CodecType kCodecMPEG4 = "m4v "_fourcc;

enum class CodecVendor : uint32_t {
    Nvidia = 0,
    Intel = 1,
    AMD = 2,
    VideoToolbox = 3,
    MainConcept = 4, // in software: AVC-Intra, H.264, HEVC and MPEG-4
    Default = 5,     // no particular vendor: every other codec
};

// The queries are cheap and load nothing.
class CodecFactory {
public:
    static bool IsCompressorAvailable(CodecType codec);
    static bool IsDecompressorAvailable(CodecType codec, CodecVendor vendor);

    // Without a decompressor the answer isn't None; with an answer other than None there may be one all the
    // same, which is not to be used.
    static CodecErrorType MakeDecompressor(CodecType codec, DecompressorPtr& decompressor,
                                           CodecVendor vendor);
};

bool IsIntelHWDecodeEnabled();
bool IsNvidiaHWDecodeEnabled();
bool IsAMDHWDecodeEnabled();
bool IsNvidia10bit422DecodeSupported();
bool IsSystemAppleSilicon();

} // namespace Brasque
