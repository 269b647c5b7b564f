// The parameters and properties that BeginDecompression takes. For H.264, HEVC and MPEG-4 the parameters are
// the stream's header bytes; codecs that have no function here need none.
#pragma once

#include <Brasque/Decompressor.h>

#include <string_view>

namespace Brasque {

enum class DNxAlphaType : uint8_t {
    None = 0,
    Legacy = 3, // a plane or a second frame follows the frame in each sample
};

// This host's decoders have one thread each and write any format, so only the ID and the alpha type matter.
CodecParams MakeDNxHDCodecParams(HostPixelFormat format, int32_t compressionID, int32_t threads,
                                 DNxAlphaType alpha);

// For AVC-Intra and IMX.
CodecParams MakeMainConceptIntraCodecParams(PoolID pool);

// The keys of the property list, each with the type that its value must have.
namespace Property {

inline constexpr std::string_view kDNxLegacyAlpha = "DNxSourceContainsLegacyAlpha"; // bool
// int32_t: which of AVC-Intra's fixed parameter sets serve a sample that brings none.
inline constexpr std::string_view kSPSTableIndex = "DecoderParameter_MainConceptSPSTableIndex";
inline constexpr std::string_view kVideoBitDepth = "kDecoderParameter_VideoBitDepth";  // uint16_t
inline constexpr std::string_view kHasDeltaFrames = "DecoderParameter_HasDeltaFrames"; // bool
// bool: of a JPEG sample's two pictures, the first is the lower field.
inline constexpr std::string_view kStoresLowerFieldFirst = "DecoderParameter_StoresLowerFieldFirst";

inline constexpr std::string_view kDecodeWidth = "DecodeWidth";                                 // int32_t
inline constexpr std::string_view kDecodeHeight = "DecodeHeight";                               // int32_t
inline constexpr std::string_view kDecodeResolution = "DecodeResolution";                       // int32_t
inline constexpr std::string_view kDecodeEnableResolution = "DecodeEnableResolution";           // bool
inline constexpr std::string_view kDecodeSingleFramePerRequest = "DecodeSingleFramePerRequest"; // bool
inline constexpr std::string_view kDecodeEnableNV12 = "DecodeEnableNV12";                       // bool
inline constexpr std::string_view kDecodeRequireHighImageCount = "DecodeRequireHighImageCount"; // bool
inline constexpr std::string_view kImporterID = "ImporterID";                                   // int32_t
inline constexpr std::string_view kDecodeRequireHardware = "DecodeRequireHardware";             // bool

} // namespace Property
} // namespace Brasque
