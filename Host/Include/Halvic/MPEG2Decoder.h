// Decodes groups of MPEG-2 pictures. It keeps its two latest reference pictures from one group to the next,
// so that playing forwards decodes every picture once. It serves one thread at a time.
#pragma once

#include <Halvic/MainConceptDecoder.h>
#include <Lumbra/Picture.h>

#include <span>

class MPEG2Decoder : public MainConceptDecoder {
public:
    // A frame picture, or a pair of field pictures, with the headers before it.
    struct CodedPicture {
        std::span<const uint8_t> bytes; // followed by the slack that a raw Qpix has
        int64_t identity = 0;           // the same in every group, and no other picture's
        bool isReference = true;        // an I or P picture
    };

    static DecoderStreamPtr CreateDecoder();
    explicit MPEG2Decoder(DecoderStreamPtr stream);

    // The pictures are in coded order: an I picture with a sequence header, then each picture after all that
    // it refers to. A B picture with only one picture before it takes that for both of its references.
    // The group and its bytes must last until the last call that asks about it.
    void SetCompressedGroup(std::span<const CodedPicture> group);

    // False for the pictures that the decoder has already been through, in this group or an earlier one.
    bool IsStillToDecode(size_t index) const;

    // Decodes as far as the picture and writes it; cheapest in rising order. A picture as wide as the
    // destination loses the rows that don't fit, and any other is scaled. False for a damaged picture and for
    // those that follow it.
    [[nodiscard]] bool GetPicture(size_t index, const Lmb::Picture& destination);

private:
    size_t PicturesAlreadyDecoded() const;

    std::span<const CodedPicture> mGroup;
    size_t mNext = 0; // the stream stands before this picture of the group
};
