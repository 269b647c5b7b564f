// libavcodec's MPEG-2 decoder, made to hand out pictures in coded order, and what it holds as references.
#pragma once

#include "DecodedPicture.h"
#include "LibavDecoder.h"

#include <Halvic/MPEG2Decoder.h>

#include <atomic>

struct bufstream {
public:
    struct Reference {
        int64_t identity;
        Libav::Handle<AVFrame> frame;
    };

    // Null for a damaged picture, which also makes it forget its references. Valid until the next call.
    const AVFrame* Decode(const MPEG2Decoder::CodedPicture& picture);
    void ForgetReferences();

    const std::optional<Reference>& Latest() const { return mLatest; }
    const std::optional<Reference>& Earlier() const { return mEarlier; }
    // Null unless the picture is one of the two references.
    const AVFrame* FindReference(int64_t identity) const;

    bool Write(const AVFrame& frame, const Lmb::Picture& destination);

    std::atomic<bool> isInUse = false;

private:
    std::optional<Libav::Decoder> mDecoder; // opened by the first picture
    std::optional<Reference> mEarlier;
    std::optional<Reference> mLatest;
    Lmb::DecodedPictureConverter mConverter;
};
