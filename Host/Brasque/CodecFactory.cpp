/*
 * Picks the maker of a decompressor for a codec and a vendor, and answers questions about what the
 * host can decode. FindMaker is the one lookup: the configuration's missing codecs rule a codec
 * out, then a registered maker is taken, then a row of the built-in table. Asking for availability
 * and making a decompressor both go through it, so they agree on what exists. The registered
 * makers sit in one map that the whole process shares.
 */
#include <Brasque/CodecFactory.h>

#include "AVCIntraDecompressor.h"
#include "CodecRegistry.h"
#include "DNxDecompressor.h"
#include "HostConfiguration.h"
#include "InterFrameDecompressor.h"
#include "SimpleDecompressors.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace Brasque {
namespace {

// The arguments are part of the template, so each use is a plain function without captures, which
// a constexpr table can hold as a pointer.
template <class Decompressor, auto... kArguments>
DecompressorPtr Make()
{
    return std::make_shared<Decompressor>(kArguments...);
}

struct BuiltInCodec {
    CodecType codec;
    CodecVendor vendor;
    DecompressorPtr (*make)();
};

constexpr auto kMakeProRes = Make<LibavDecompressor, AV_CODEC_ID_PRORES>;

constexpr BuiltInCodec kBuiltInCodecs[] = {
    {"apco"_fourcc, CodecVendor::Default, kMakeProRes},
    {"apcs"_fourcc, CodecVendor::Default, kMakeProRes},
    {"apcn"_fourcc, CodecVendor::Default, kMakeProRes},
    {"apch"_fourcc, CodecVendor::Default, kMakeProRes},
    {"ap4h"_fourcc, CodecVendor::Default, kMakeProRes},
    {"ap4x"_fourcc, CodecVendor::Default, kMakeProRes},
    {"png "_fourcc, CodecVendor::Default, Make<LibavDecompressor, AV_CODEC_ID_PNG>},
    {"CFHD"_fourcc, CodecVendor::Default, Make<CineformDecompressor>},
    {"jpeg"_fourcc, CodecVendor::Default, Make<JPEGDecompressor>},
    {kCodecDNx, CodecVendor::Default, Make<DNxDecompressor>},
    {kCodecIMX, CodecVendor::Default, Make<IMXDecompressor>},
    {kCodecHap, CodecVendor::Default, Make<HapDecompressor>},
    {kCodecAnimation, CodecVendor::Default, Make<AnimationDecompressor>},
    {kCodecAVCIntra, CodecVendor::MainConcept, Make<AVCIntraDecompressor>},
    {kCodecH264, CodecVendor::MainConcept, Make<InterFrameDecompressor, AV_CODEC_ID_H264>},
    {kCodecHEVC, CodecVendor::MainConcept, Make<InterFrameDecompressor, AV_CODEC_ID_HEVC>},
    {kCodecMPEG4, CodecVendor::MainConcept, Make<InterFrameDecompressor, AV_CODEC_ID_MPEG4>},
};

std::map<std::pair<CodecType, CodecVendor>, AnsweringDecompressorMaker>& RegisteredMakers()
{
    // Built on first use, so a registration made during static initialisation finds the map ready.
    static std::map<std::pair<CodecType, CodecVendor>, AnsweringDecompressorMaker> makers;
    return makers;
}

// What the factory answers when the maker gives nothing else.
std::pair<DecompressorPtr, CodecErrorType> Answer(DecompressorPtr decompressor)
{
    // Taken before the move on the next line, which leaves the pointer null.
    const CodecErrorType error = decompressor ? CodecErrorType::None : CodecErrorType::Unsupported;
    return {std::move(decompressor), error};
}

bool HasHardwareDecoder(CodecVendor vendor)
{
    return Host::GetConfiguration().hardwareDecoders.contains(vendor);
}

AnsweringDecompressorMaker FindMaker(CodecType codec, CodecVendor vendor)
{
    // Comes first, so a codec listed as missing stays out even when a maker is registered for it.
    if (Host::GetConfiguration().missingCodecs.contains(codec)) return {};
    const auto registered = RegisteredMakers().find({codec, vendor});
    // An entry may hold an empty maker, left by a registration taken back. It counts as none, and
    // the built-in table gets its turn.
    if (registered != RegisteredMakers().end() && registered->second) return registered->second;

    // The table has no rows for hardware vendors, so one that the configuration lists borrows
    // MainConcept's. H.264 for Nvidia finds a row when Nvidia is listed and nothing when it isn't.
    // Registered makers were searched under the vendor as asked.
    if (HasHardwareDecoder(vendor)) vendor = CodecVendor::MainConcept;
    const auto* builtIn = std::ranges::find_if(kBuiltInCodecs, [&](const BuiltInCodec& each) {
        return each.codec == codec && each.vendor == vendor;
    });
    if (builtIn == std::end(kBuiltInCodecs)) return {};
    return [make = builtIn->make] { return Answer(make()); };
}

} // namespace

void RegisterDecompressor(CodecType codec, CodecVendor vendor, DecompressorMaker maker)
{
    // Wrapped in the lambda below, an empty maker would look like a full one: FindMaker would take
    // it, and calling it would throw.
    if (!maker) return RegisterAnsweringDecompressor(codec, vendor, {});
    RegisterAnsweringDecompressor(codec, vendor, [maker = std::move(maker)] { return Answer(maker()); });
}

void RegisterAnsweringDecompressor(CodecType codec, CodecVendor vendor, AnsweringDecompressorMaker maker)
{
    RegisteredMakers()[{codec, vendor}] = std::move(maker);
}

// Nothing is compressed here. Importers ask in order to learn whether the host is equipped for DNx.
bool CodecFactory::IsCompressorAvailable(CodecType codec)
{
    return codec == kCodecDNx && IsDecompressorAvailable(codec, CodecVendor::Default);
}

bool CodecFactory::IsDecompressorAvailable(CodecType codec, CodecVendor vendor)
{
    return static_cast<bool>(FindMaker(codec, vendor));
}

CodecErrorType CodecFactory::MakeDecompressor(CodecType codec, DecompressorPtr& decompressor,
                                              CodecVendor vendor)
{
    const AnsweringDecompressorMaker make = FindMaker(codec, vendor);
    if (!make) {
        // The caller's pointer is cleared too, so an earlier decompressor can't pass for the one
        // asked for.
        decompressor = nullptr;
        return CodecErrorType::Unsupported;
    }
    CodecErrorType answer = CodecErrorType::None;
    std::tie(decompressor, answer) = make();
    return answer;
}

bool IsIntelHWDecodeEnabled()
{
    return HasHardwareDecoder(CodecVendor::Intel);
}

bool IsNvidiaHWDecodeEnabled()
{
    return HasHardwareDecoder(CodecVendor::Nvidia);
}

bool IsAMDHWDecodeEnabled()
{
    return HasHardwareDecoder(CodecVendor::AMD);
}

bool IsNvidia10bit422DecodeSupported()
{
    return Host::GetConfiguration().nvidiaDecodes10Bit422;
}

bool IsSystemAppleSilicon()
{
    return Host::GetConfiguration().isAppleSilicon;
}

} // namespace Brasque
