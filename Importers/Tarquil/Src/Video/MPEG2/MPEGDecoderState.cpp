/*
 * Looks up samples by storage frame and supplies the decoder that a clip's requests share.
 * MakeDecoderParameters turns the host's format into settings, and GetOrCreateMPEG2Decoder uses
 * them with a pooled stream, or with a new one that it adds to the pool.
 */
#include "MPEGDecoderState.h"

#include "SampleTiming.h"

#include "PixelDescription.h"

#include <algorithm>

namespace Tarquil {

namespace {

namespace Renderer = Importer::PixelDescription::Renderer;

// The decoder's settings that have fixed values.
constexpr int32_t kChromaFormat420 = 1;
constexpr int32_t kChromaFormat422 = 2;
constexpr std::array<int32_t, 4> kDecoderSettings{3, 0, 0, 0};
constexpr std::array<uint8_t, 2> kDecoderFlags{1, 1};

} // namespace

std::optional<QT::SampleRecord> DecoderState::FindSampleRecord(int64_t storageFrame) const
{
    // A negative frame becomes 0 first, since the cast would make it huge. With a frameDuration of
    // 1001, frame 5 looks up 5005.
    return FindSampleInList(static_cast<uint64_t>(std::max<int64_t>(storageFrame, 0)) * frameDuration,
                            samples);
}

MainConceptDecoder::Parameters MakeDecoderParameters(PoolID pool, HostPixelFormat format)
{
    const LmbPixelFormat code = Renderer::CodeOf(format);
    // Whatever isn't packed 4:2:2 gets 4:2:0 here; DecodeGOP turns away formats that are neither.
    return {.poolID = static_cast<int32_t>(pool),
            .chromaFormat = Renderer::IsPacked422(code) ? kChromaFormat422 : kChromaFormat420,
            .sdkSettings = kDecoderSettings,
            .rendererCode = static_cast<int32_t>(code),
            .sdkFlags = kDecoderFlags};
}

std::shared_ptr<MPEG2Decoder> GetOrCreateMPEG2Decoder(const MainConceptDecoder::Parameters& parameters)
try {
    MainConceptDecoderPool& streams = MainConceptDecoder::sDecoderPool;
    const MainConceptDecoderPoolAllocPending pending(streams);
    std::shared_ptr<MPEG2Decoder> decoder;
    if (DecoderStreamPtr stream = streams.BorrowInstance(parameters.poolID))
        decoder = std::make_shared<MPEG2Decoder>(std::move(stream), parameters);
    if (!decoder) {
        // Only a stream that the SDK really made is pooled.
        DecoderStreamPtr stream = MPEG2Decoder::CreateDecoder(parameters);
        if (!stream) return nullptr;
        // Passed without a move, because the pool is given the same stream next.
        decoder = std::make_shared<MPEG2Decoder>(stream, parameters);
        streams.AddInstance(parameters.poolID, std::move(stream));
    }
    decoder->SetChromaFormat(parameters.chromaFormat);
    decoder->SetUseFrameSpoofing(false);
    return decoder;
} catch (const std::bad_alloc&) {
    // Ends like a stream that the SDK didn't make: DecodeGOP fails, and the next request tries
    // again.
    return nullptr;
}

} // namespace Tarquil
