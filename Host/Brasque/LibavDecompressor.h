// A decompressor for codecs whose every sample gives one picture at once. It serves as it is where libavcodec
// needs to be told nothing but the picture's size.
#pragma once

#include "DecodedPicture.h"
#include "LibavDecoder.h"

#include <Brasque/Decompressor.h>

namespace Brasque {

class LibavDecompressor : public DecompressorBase {
public:
    explicit LibavDecompressor(AVCodecID codec) : mCodec(codec) {}
    ~LibavDecompressor() override;

    CodecErrorType BeginDecompression(const FrameFormat& format, const CodecParams& params,
                                      const zebcore::proplist::PropList& properties) final;
    CodecErrorType DecompressPixels(const CompressedSample& sample, const FrameFormat& format, Qpix& frame,
                                    const DecodeInfo& info) final;
    bool Reconfigure(const FrameFormat& format, int32_t first, int32_t second) final;
    void Flush() final;
    void EndDecompression() final;

protected:
    using Decoded = std::optional<Lmb::DecodedPicture>;

    // False for settings that the codec can't work with.
    virtual bool TakeSettings(const CodecParams&, const zebcore::proplist::PropList&) { return true; }
    // Called before the decoder is opened, which happens at the first sample that needs it.
    virtual void Configure(AVCodecContext&) const {}
    // Called once it is open.
    virtual void Opened(AVCodecContext&) {}
    virtual std::span<const uint8_t> Header() const { return {}; }
    // Decodes on the open decoder. One that can tell that a picture lacked something, which the decoder would
    // then have taken from the picture before, says that it is damaged.
    virtual const AVFrame* DecodeOn(Libav::Decoder& decoder, const CompressedSample& sample, bool& isDamaged);
    // Whether a sample may be decoded without a frame, to keep only its picture.
    virtual bool DecodesWithoutFrame() const { return true; }
    // The picture is valid until the next decode. The destination only settles the picture's matrix.
    virtual Decoded Decode(const CompressedSample& sample, HostPixelFormat destination);

    AVCodecID Codec() const { return mCodec; }
    // Null when it can't be opened.
    Libav::Decoder* OpenedDecoder() { return mMachinery || OpenDecoder() ? &mMachinery->decoder : nullptr; }
    virtual void ForgetPictures();
    // The next sample gets a new decoder.
    void CloseDecoder();
    // The same, but the decoder and its converter stay until then.
    void DistrustDecoder();
    // The size in the track's description, which the samples needn't keep to.
    const FrameFormat& Described() const { return mDescribed; }
    // Where the picture being decoded goes, until Decode returns; without pixels when it is only to be kept.
    const Lmb::Picture& Destination() const { return mDestination; }
    // Said before Decode returns by one that has put the whole picture into the destination itself, as the
    // converter would have.
    void MarkConverted() { mIsConverted = true; }
    // Whether the decoder's last frame was damaged or missing.
    bool HasSeenDamage() const { return mMachinery && mMachinery->hasSeenDamage; }

private:
    struct Machinery {
        Libav::Decoder decoder;
        Lmb::DecodedPictureConverter converter{};
        bool hasSeenDamage = false; // some decoders would carry it over into the next picture
        bool hasDecoded = false;
        bool hasDecodedBefore = false; // the picture that it decoded last
    };

    bool OpenDecoder();
    // On a decoder that has seen no damage; null when it gives no frame.
    const AVFrame* DecodeFrame(const CompressedSample& sample);
    void AbandonAfterFault();
    CodecErrorType DecodeInto(const CompressedSample& sample, const Lmb::Picture& destination);

    AVCodecID mCodec;
    FrameFormat mDescribed;
    bool mBegun = false;
    bool mDecoding = false; // found set between calls only when a fault cut one short
    std::unique_ptr<Machinery> mMachinery;
    Lmb::Picture mDestination;
    bool mIsConverted = false;
};

// The frame's pixels, when it has this format and room for it.
std::optional<Lmb::Picture> PictureOf(Qpix frame, const FrameFormat& format);

} // namespace Brasque
