// Decodes groups of MPEG-2 pictures. A stream may keep the latest reference pictures that it decoded from one
// group to the next, so that playing forwards goes through each of them once.
#pragma once

#include <Halvic/MainConceptDecoder.h>

class MPEG2Decoder : public MainConceptDecoder {
public:
    // Null when the SDK can't make one.
    static DecoderStreamPtr CreateDecoder(const Parameters& parameters);
    MPEG2Decoder(DecoderStreamPtr stream, const Parameters& parameters);

    void SetChromaFormat(int32_t chromaFormat);
    // Whether pictures that can't be decoded are replaced with others.
    void SetUseFrameSpoofing(bool useSpoofing);
};
