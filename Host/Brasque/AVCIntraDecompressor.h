// AVC-Intra. Its samples may use start codes or four-byte lengths, and may leave out the parameter sets,
// which are fixed for each class and raster.
#pragma once

#include "LibavDecompressor.h"

#include <zebcore/Threads.h>

#include <array>
#include <atomic>
#include <optional>

namespace Brasque {

// An importer lends about one of these for every two cores, so a picture's slices are decoded on threads of
// its own, one a slice, so that the picture is done when its longest slice is. Where no slice is deblocked
// across its edges, each slice's thread also converts the slice's rows into the frame as soon as it has
// decoded them, while they are still in its cache. With slice threads libavcodec
// neither hides nor reports the slices that a damaged picture lacks, and a slice that fails part of the way
// leaves behind what spoils the next picture. So a picture that isn't plainly whole goes to a decoder of one
// thread, which hides its damage and says so; and one whose slices didn't all decode is decoded again there,
// while the next gets a new decoder.
class AVCIntraDecompressor final : public LibavDecompressor {
public:
    explicit AVCIntraDecompressor(bool usesSliceThreads = true)
        : LibavDecompressor(AV_CODEC_ID_H264), mUsesSliceThreads(usesSliceThreads)
    {}

    CodecErrorType DecompressPixelsAsync(const Completion& completion, const CompressedSample& sample,
                                         const FrameFormat& format, Qpix frame,
                                         const DecodeInfo& info) override;

private:
    // A picture of more slices than this goes to the decoder of one thread.
    static constexpr size_t kMostSliceThreads = 16;

    // The units of one picture, each from its header byte to the end of the sample.
    using Units = std::vector<std::span<const uint8_t>>;
    // Slices of one picture: how many, and all their bytes.
    struct SliceLayout {
        size_t count = 0;
        size_t bytes = 0;
        int64_t macroblocks = 0; // in each but perhaps the last
        bool operator==(const SliceLayout&) const = default;
    };
    // Where the slices of the picture being decoded put their rows as they finish.
    struct SliceRows {
        const Lmb::Picture* destination = nullptr; // null when the picture is converted after its decode
        SliceLayout layout;
        std::optional<Lmb::DecodedPicture> picture; // the decoder's frame, once it has one
        // For each slice, how many of the two slices that share the row it starts in are done with it.
        std::array<std::atomic<int>, kMostSliceThreads> sharedRows{};
        std::atomic<size_t> converted = 0;
    };
    // What the slice threads answered for the picture being decoded, which libavcodec drops.
    struct SliceTally {
        decltype(AVCodecContext::execute) execute = nullptr;       // libavcodec's
        int (*decode)(AVCodecContext*, void*) = nullptr;           // what it runs for each slice
        decltype(AVCodecContext::get_buffer2) getBuffer = nullptr; // libavcodec's
        void* slices = nullptr;                                    // the first that `decode` is given
        int sliceBytes = 0;                                        // from one to the next
        std::atomic<size_t> decoded = 0;
        std::atomic<size_t> failed = 0;
        SliceRows rows;

        // Each decode of a picture starts from nothing, the one again on a fresh decoder included.
        void Restart();
    };

    bool TakeSettings(const CodecParams& params, const zebcore::proplist::PropList& properties) override;
    void Configure(AVCodecContext& context) const override;
    void Opened(AVCodecContext& context) override;
    Decoded Decode(const CompressedSample& sample, HostPixelFormat destination) override;
    CompressedSample MakeSelfContained(const CompressedSample& sample);
    std::optional<SliceLayout> MeasureWholeSlices(const Units& units) const;
    Decoded DecodeOnSliceThreads(const CompressedSample& whole, const Units& units, const SliceLayout& layout,
                                 HostPixelFormat destination);
    Decoded DecodeOnOneThread(const CompressedSample& sample, HostPixelFormat destination);
    static int ExecuteCounting(AVCodecContext* context, int (*decode)(AVCodecContext*, void*), void* slices,
                               int* results, int count, int size);
    static int DecodeCounting(AVCodecContext* context, void* slice);
    static int GetBufferNoting(AVCodecContext* context, AVFrame* frame, int flags);
    static void ConvertRowsOf(SliceRows& rows, size_t slice);
    void PlanSliceRows(const Units& units, const SliceLayout& layout);

    const bool mUsesSliceThreads;
    int32_t mTableIndex = 0;
    std::vector<uint8_t> mRewritten;
    std::optional<SliceLayout> mWholeSlices; // of the pictures of this stream, once one has been decoded
    int mSliceThreads = 1;                   // of the next decoder opened
    SliceTally mTally;
    std::unique_ptr<AVCIntraDecompressor> mOneThread;
    zebcore::threads::ExecutorPtr mCompletions; // of a strict host, which completes on a thread of its own
};

// The sets that the index names, with start codes; empty for an unknown index.
const std::vector<uint8_t>& AVCIntraParameterSets(int32_t tableIndex);

} // namespace Brasque
