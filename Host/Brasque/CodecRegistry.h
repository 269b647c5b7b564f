// Lets a test give the host a codec that it lacks. Not synchronised: use it while the importer is idle.
#pragma once

#include <Brasque/CodecFactory.h>
#include <HostSDK/SourceSettings.h>

#include <utility>

namespace Brasque {

// When it answers null, the codec counts as available but can't be made.
using DecompressorMaker = std::function<DecompressorPtr()>;

// Goes before any decompressor of the host's own. An empty maker takes the registration back.
void RegisterDecompressor(CodecType codec, CodecVendor vendor, DecompressorMaker maker);

// One that also gives the factory's answer, which a real factory may make an error while it hands out a
// decompressor all the same.
using AnsweringDecompressorMaker = std::function<std::pair<DecompressorPtr, CodecErrorType>()>;
void RegisterAnsweringDecompressor(CodecType codec, CodecVendor vendor, AnsweringDecompressorMaker maker);

// The part of a Canon decoder that GetCanonAsShotSettings calls.
using CanonAsShotReader =
    std::function<bool(const CodecContext& clip, std::span<const uint8_t> frameMetadata, CanonRawSettings&)>;
void RegisterCanonAsShotReader(CanonAsShotReader reader);

} // namespace Brasque
