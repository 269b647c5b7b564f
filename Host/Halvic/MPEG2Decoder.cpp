#include "MPEG2Stream.h"

#include <algorithm>
#include <utility>

namespace {

using CodedPicture = MPEG2Decoder::CodedPicture;

// libavcodec refuses a B picture with one reference unless its group says that it is closed. Then the
// reference goes through twice, and so stands on both sides.
const AVFrame* DecodeOpeningPicture(bufstream& stream, const CodedPicture& reference,
                                    const CodedPicture& picture)
{
    if (const AVFrame* frame = stream.Decode(picture)) return frame;
    return stream.Decode(reference) && stream.Decode(reference) ? stream.Decode(picture) : nullptr;
}

} // namespace

DecoderStreamPtr MPEG2Decoder::CreateDecoder()
{
    return std::make_shared<bufstream>();
}

MPEG2Decoder::MPEG2Decoder(DecoderStreamPtr stream) : MainConceptDecoder(std::move(stream))
{
    mStream->ForgetReferences();
}

void MPEG2Decoder::SetCompressedGroup(std::span<const CodedPicture> group)
{
    mGroup = group;
    mNext = PicturesAlreadyDecoded();
}

size_t MPEG2Decoder::PicturesAlreadyDecoded() const
{
    if (!mStream->Latest()) return 0;
    const auto latest = std::ranges::find(mGroup, mStream->Latest()->identity, &CodedPicture::identity);
    if (latest == mGroup.end()) return 0;

    const auto next = std::next(latest);
    if (next != mGroup.end() && !next->isReference) {
        // A B picture also needs the reference before the latest, or else that there be no other.
        const int64_t needed = (latest == mGroup.begin() ? latest : std::prev(latest))->identity;
        const auto& held = mStream->Earlier() ? mStream->Earlier() : mStream->Latest();
        if (held->identity != needed) return 0;
    }
    return next - mGroup.begin();
}

bool MPEG2Decoder::IsStillToDecode(size_t index) const
{
    return index >= mNext;
}

bool MPEG2Decoder::GetPicture(size_t index, const Lmb::Picture& destination)
{
    if (index >= mGroup.size()) return false;
    const AVFrame* frame = index < mNext ? mStream->FindReference(mGroup[index].identity) : nullptr;
    if (!frame && index < mNext) mNext = 0;
    if (mNext == 0) mStream->ForgetReferences();

    for (; mNext <= index; ++mNext) {
        const CodedPicture& picture = mGroup[mNext];
        const bool opensGroup = mNext == 1 && !picture.isReference;
        frame =
            opensGroup ? DecodeOpeningPicture(*mStream, mGroup.front(), picture) : mStream->Decode(picture);
        if (!frame) {
            mGroup = mGroup.first(std::exchange(mNext, 0));
            return false;
        }
    }
    return mStream->Write(*frame, destination);
}
