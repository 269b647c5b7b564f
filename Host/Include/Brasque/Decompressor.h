// What turns compressed samples into frames. CodecFactory makes them.
#pragma once

#include <HostSDK/Packed.h>
#include <HostSDK/Types.h>
#include <zebcore/Guid.h>
#include <zebcore/PropList.h>
#include <zebcore/RecycledMemory.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Brasque {

enum class CodecErrorType : uint32_t {
    None = 0,
    BadParameter = 1,
    OutOfMemory = 2,
    Unsupported = 3,
    Fault = 4, // a structured exception in the decoder, which a guard took
    DecodeFailed = 5,
};

// What a codec needs to know beyond the picture's size: see CodecSettings.h.
using CodecParams = std::vector<uint8_t>;

struct CompressedSample {
    std::span<const uint8_t> bytes;
    // Set it when RecycledMemory::kSlack readable bytes follow, as they do anywhere in such a block or in a
    // raw Qpix. Otherwise the decompressor has to copy the sample first.
    bool hasSlack = false;
    // Keeps the bytes alive for an asynchronous decode, unless its completion does.
    std::shared_ptr<const void> owner{};
};

// What a decompressor is told with every decode, laid out as the host's 48-byte record. A RAW decompressor
// develops the frame with it. The bytes must last until the decode has completed.
struct DecodeInfo {
    Packed<const uint8_t*> settings{}; // a record of SourceSettings.h, or null
    Packed<uint32_t> settingsSize{};   // 0 without settings
    Reserved<4> reserved0;
    Packed<const zebcore::allocator::RecycledMemory*> frameMetadata{}; // or null
    uint8_t flag = 0;
    zebcore::utility::Guid colorSpace{};
    Reserved<7> reserved1;

    std::span<const uint8_t> Settings() const
    {
        return settings ? std::span(settings.Get(), settingsSize.Get()) : std::span<const uint8_t>{};
    }
    std::span<const uint8_t> FrameMetadata() const
    {
        return frameMetadata ? frameMetadata->Bytes() : std::span<const uint8_t>{};
    }
};
ASSERT_OFFSET(DecodeInfo, settingsSize, 8);
ASSERT_OFFSET(DecodeInfo, frameMetadata, 16);
ASSERT_OFFSET(DecodeInfo, flag, 24);
ASSERT_OFFSET(DecodeInfo, colorSpace, 25);
static_assert(sizeof(DecodeInfo) == 48);

// The owner of a DecodeInfo's bytes. Either block may be null.
struct LifetimeManagedPerFrameSettings {
    zebcore::allocator::RecycledMemoryPtr settings{};
    zebcore::allocator::RecycledMemoryPtr frameMetadata{};
    bool flag = false;

    std::span<const uint8_t> SettingsBytes() const
    {
        return settings ? std::span<const uint8_t>(settings->Bytes()) : std::span<const uint8_t>{};
    }
};

// What a Canon Cinema RAW Light decompressor needs of the whole clip.
struct CodecContext {
    zebcore::allocator::RecycledMemoryPtr metadataBox;
    zebcore::allocator::RecycledMemoryPtr sampleDescription;
};

// Serves one thread at a time. It fills frames but never disposes of one, and none of its operations throws.
//
// A frame must have the size and pixel format of the call, which needn't be those of BeginDecompression: the
// picture is scaled and converted. A null frame makes it decode the sample and keep no picture, except that
// for a GPU format the decompressor makes a frame of its own and hands it to the caller.
class DecompressorBase {
public:
    // Must not throw. It may give the decompressor to another thread, or let go of it.
    using Completion = std::function<void(CodecErrorType, Qpix frame)>;

    virtual ~DecompressorBase() = default;

    virtual bool NeedsCodecContext() const { return false; }
    virtual void SetCodecContext(const std::shared_ptr<const CodecContext>& /*context*/) {}

    // The size is the one in the track's description. Until this has succeeded, every decode fails. It may be
    // called again for another track, and costs next to nothing when nothing has changed.
    virtual CodecErrorType BeginDecompression(const FrameFormat& format, const CodecParams& params,
                                              const zebcore::proplist::PropList& properties) = 0;

    virtual CodecErrorType DecompressPixels(const CompressedSample& sample, const FrameFormat& format,
                                            Qpix& frame, const DecodeInfo& info) = 0;

    // None: the completion is called exactly once, with the decode's result and the frame, on any thread and
    // possibly before this returns. Anything else: refused, and it is never called.
    //
    // Software decompressors complete on the caller's thread: the decode executor already has one for each
    // core, and so no completion can be stuck behind a thread that waits for a decompressor.
    virtual CodecErrorType DecompressPixelsAsync(const Completion& completion, const CompressedSample& sample,
                                                 const FrameFormat& format, Qpix frame,
                                                 const DecodeInfo& info)
    {
        const CodecErrorType result = DecompressPixels(sample, format, frame, info);
        completion(result, frame);
        return CodecErrorType::None;
    }

    // Each sample into the frame of the same index, each on top of the picture that the one before left; the
    // first goes on from the previous call. Stops at the first failure, after which only a key frame is safe.
    CodecErrorType DecompressRun(std::span<const CompressedSample> samples, const FrameFormat& format,
                                 std::span<const Qpix> frames, const DecodeInfo& info = {})
    {
        if (samples.size() != frames.size()) return CodecErrorType::BadParameter;
        CodecErrorType result = CodecErrorType::None;
        for (size_t i = 0; i < samples.size() && result == CodecErrorType::None; ++i) {
            Qpix frame = frames[i];
            result = DecompressPixels(samples[i], format, frame, info);
        }
        return result;
    }

    // Whether it can go on in this format without being made anew. The two values mean something only to
    // hardware decoders.
    virtual bool Reconfigure(const FrameFormat& /*format*/, int32_t /*first*/, int32_t /*second*/)
    {
        return false;
    }

    // Forgets its reference pictures; the next sample must be a key frame.
    virtual void Flush() {}

    // Lets go of all that BeginDecompression set up. Destruction does the same.
    virtual void EndDecompression() {}
};

using DecompressorPtr = std::shared_ptr<DecompressorBase>;

} // namespace Brasque
