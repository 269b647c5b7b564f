// Binds what is known about one clip's pictures to a pool of decompressors. Any number of threads may decode
// through one state at once; each borrows a decompressor of its own for as long as its frame takes.
#pragma once

#include "DecoderPool.h"
#include "Frame.h"
#include "HdrConversion.h"

namespace Brasque {

struct DecoderStateParams {
    FrameFormat format; // the clip's size, and the pixel format of a decode that names none
    zebmediatypes::PixelAspectRatio aspect{};
    CodecType codecType = FourCC::None;
    int32_t codecValue = 0; // the compression ID, for DNx
    bool usesSharedPool = false;
    int32_t instanceLimit = 0; // none unless positive
    zebcore::proplist::PropList properties{};
    std::shared_ptr<const CodecContext> codecContext{};
    int64_t ticksPerFrame = 0;
    HdrTransfer hdrTransfer = HdrTransfer::None;
};

struct DecoderStateSettings : DecoderStateParams {
    PoolID poolID = 0;
    int32_t compressedFrameSize = 0; // known only for DNx
};

struct DecodeJob {
    CompressedSample sample; // an asynchronous decode keeps its owner until it has ended
    int32_t frameIndex = 0;
    FrameFormat format;
    LifetimeManagedPerFrameSettings perFrame{};
    zebcore::utility::Guid colorSpace{}; // all zeros means Rec. 709
    bool copyOnly = false;               // the sample's bytes are the frame's; it is cached in either mode
    bool skipHdrConversion = false;
};

enum class DecodeMode {
    Synchronous,  // the frame is the caller's
    Asynchronous, // the frame goes into the cache, or its failure is reported to the host
};

// A decode that was started, or whose wait was withdrawn, has succeeded without a frame.
struct DecodeResult {
    bool succeeded = false;
    Importer::Frame frame{};
};

class DecoderState : public std::enable_shared_from_this<DecoderState> {
public:
    virtual ~DecoderState() = default;

    virtual DecodeResult DecodeFrame(const DecodeJob& job, DecodeMode mode, TicketSlot* ticket) = 0;
    virtual bool DecodeFrameAndRelease(const DecodeJob& job) = 0;

    // Differs from that of every other state.
    virtual zebcore::utility::Guid GetUniqueID() const = 0;
    virtual PoolID GetPoolID() const = 0;
    virtual const DecoderStateSettings& GetSettings() const = 0;
    virtual bool CancelWaitingDecode(const TicketSlot& /*ticket*/) { return false; }
    virtual bool IsValid() const = 0;

    // Lent, with a decompressor that is set up for this state; Withdrawn; or Unavailable.
    virtual DecoderLoan BorrowDecoder(TicketSlot* ticket) = 0;
    virtual void ReturnDecoder(DecompressorPtr decompressor) = 0;
};

using DecoderStatePtr = std::shared_ptr<DecoderState>;

// Null without a pool ID or a size, and for an unknown DNx compression ID.
DecoderStatePtr CreateDecoderState(const DecoderStateParams& params, PoolID poolID);

} // namespace Brasque
