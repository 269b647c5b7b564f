// An engine's decompressor: whose it is, the format that it is set up for, and its making and ending.
#pragma once

#include "PendingFrames.h"
#include "VideoIndex.h"

namespace tovrin {

struct DecodeFormat {
    FrameFormat frame{};
    Importer::Frame::Aspect aspect{0, 0};
    int32_t resolution = 0; // 1 when a reduced resolution will do
};

class DecoderSession {
public:
    DecoderSession(VideoIndex& index, PendingFrames& pending) : mIndex(index), mPending(pending) {}
    // Waits for the frames in flight.
    ~DecoderSession();

    // Finds a vendor that can decode the stream, and keeps neither a decompressor nor a format.
    VideoStatus ProveDecoder();
    // Takes the frame's format, if there is a frame, and has a decompressor ready for it.
    VideoStatus Prepare(const Importer::Frame& frame, bool fullResolution);
    bool ReconfigureDecompressor(int32_t first, int32_t second);
    void ForceReInit() { mForceReInit = true; }

    const Brasque::DecompressorPtr& Decompressor() const { return mDecompressor; }
    const DecodeFormat& Format() const { return mFormat; }
    DecoderKind Kind() const;
    Brasque::CodecVendor Vendor() const { return mDecoderVendor; }
    void SetVendor(Brasque::CodecVendor vendor) { mDecoderVendor = vendor; }

private:
    VideoStatus InitDecompressor();
    VideoStatus TryVendor(Brasque::CodecVendor vendor);
    VideoStatus ReInitDecompressor();
    VideoStatus MakeAndBegin();
    VideoStatus MakeDecompressor();
    VideoStatus BeginDecompression();
    Brasque::CodecErrorType BeginInHardware();
    Brasque::CodecErrorType BeginInSoftware();
    Brasque::CodecErrorType Begin(bool requireHardware);
    void EndDecompression();
    bool UpdateDecoderFormat(const Importer::Frame& frame, bool fullResolution);
    FrameFormat StreamFormat() const;

    VideoIndex& mIndex;
    PendingFrames& mPending;
    Brasque::DecompressorPtr mDecompressor;
    LiveCount mInstance;
    Brasque::CodecVendor mDecoderVendor = Brasque::CodecVendor::Default;
    DecodeFormat mFormat{.frame = {.pixelFormat = "badf"_pixels}};
    bool mSoftwareDecoding = false;
    bool mForceReInit = false;
};

} // namespace tovrin
