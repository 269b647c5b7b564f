// One frame of a codec whose every sample is a whole picture: read the sample, then decode it or, for a
// pass-through format, copy it.
#pragma once

#include "BrasqueDecoderState.h"
#include "H264AccessUnit.h"
#include "SampleReading.h"

#include <Ostrel/BinaryData.h>
#include <Ostrel/DecodeQueue.h>

#include <optional>

namespace Tarquil {

// Stands before the sample in an AVC-Intra pass-through frame.
struct AvcIntraStreamInfo {
    std::array<uint64_t, 2> reserved0{};
    BitstreamUtils::H264StreamKind kind = BitstreamUtils::H264StreamKind::None;
    std::array<uint64_t, 3> reserved1{};
};
static_assert(sizeof(AvcIntraStreamInfo) == 48 && offsetof(AvcIntraStreamInfo, kind) == 16);

// A request's own copy of bytes that it hands to its decoder: null when there are none, or when the host has
// no block of their size to give.
zebcore::allocator::RecycledMemoryPtr CopyForDecoder(std::span<const uint8_t> bytes);

// All that a request needs, so that it may outlive a Quiet and its reader.
struct IFrameDecodeRequestParams {
    zebcore::utility::Guid identifier;
    int32_t frame = 0;
    SampleLocation sample;
    FrameFormat format;
    FourCC codec = FourCC::None;
    zebmediatypes::PixelAspectRatio aspect;
    AvcIntraStreamInfo streamInfo;
    Ost::BinaryDataPtr sampleDescription; // kept alive for as long as the decoder state may need it
    Brasque::DecoderStatePtr decoderState;
    zebcore::allocator::RecycledMemoryPtr settings; // null without source settings
    zebcore::utility::Guid colorSpace;
};

class IFrameDecodeRequest : public Ost::IdentifiedDecodeRequest {
public:
    explicit IFrameDecodeRequest(IFrameDecodeRequestParams params);

    Status InitiateIO(Completion completion) override;
    Status DoCPUProcessing() override;
    Status CancelDecode() override;
    void GetIdentifier(zebcore::utility::Guid* identifier) const override
    {
        *identifier = mParams.identifier;
    }

    // Once, after an I/O stage that didn't fail. An asynchronous one leaves its frame in the cache.
    Brasque::DecodeResult DecodeIntoFrame(Brasque::DecodeMode mode);

protected:
    // None when what the frame can't be decoded without has no memory to be copied into.
    virtual std::optional<Brasque::LifetimeManagedPerFrameSettings> GetPerFrameSettings() const;
    virtual void ReleaseBuffers();

private:
    bool WantsPlaceholder() const;
    Brasque::DecodeResult Decode(Brasque::DecodeMode mode);
    Brasque::DecodeResult Deliver(Importer::Frame frame, bool intoCache, uint32_t kind) const;
    Importer::Frame CopySample() const;
    Importer::Frame MakePlaceholder() const;

    const IFrameDecodeRequestParams mParams;
    SampleRead mRead;
    Brasque::TicketSlot mTicket = 0;
};

// A Canon frame can't be developed without its sample of the clip's metadata track, so it reads both.
class IFrameDecodeRequestCanonRaw final : public IFrameDecodeRequest {
public:
    IFrameDecodeRequestCanonRaw(IFrameDecodeRequestParams params, SampleLocation metadata);

    Status InitiateIO(Completion completion) override;

private:
    std::optional<Brasque::LifetimeManagedPerFrameSettings> GetPerFrameSettings() const override;
    void ReleaseBuffers() override;

    SampleRead mMetadataRead;
};

} // namespace Tarquil
