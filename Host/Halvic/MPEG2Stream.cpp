#include "MPEG2Stream.h"

#include "HostConfiguration.h"
#include "Spread.h"
#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>
#include <zebcore/Threads.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int kMacroblockRows = 16;
constexpr int kFieldMacroblockRows = 2 * kMacroblockRows;
constexpr int kRowsPerBand = 128;
// A sequence header may claim any size, and the decoder would allocate it.
constexpr int kLongestSide = 4096;
constexpr int64_t kMostPixels = int64_t{kLongestSide} * kLongestSide;

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kSequenceStart = 0xB3;
constexpr uint8_t kExtensionStart = 0xB5;
constexpr uint8_t kGroupStart = 0xB8;
constexpr uint8_t kSequenceExtension = 1;
constexpr uint8_t kPictureCodingExtension = 8;
constexpr int kFramePicture = 3;
constexpr int32_t kBPicture = 3;
// A plan goes back at most five steps, and may take a second reference on the way.
constexpr size_t kMostDecodedReferences = 8;
// Decoded pictures that wait for the caller, each holding a frame of the decoder's.
constexpr size_t kMostPicturesAhead = 2;
// Of each end of a picture, to find the reference that was decoded from it before its whole bytes are held
// against the reference's.
constexpr size_t kComparedEnd = 4096;

// libavcodec isn't instrumented, so a sanitizer can't see how its threads wait for each other.
#ifdef TARQUIL_SANITIZED
constexpr int kMostSliceThreads = 1;
#else
constexpr int kMostSliceThreads = 16;
#endif

// A picture's slices are shared out as runs of macroblock rows, and the picture is done when the last run
// is. One processor is left to the caller, which writes the pictures that the decoder already holds while
// the next decodes: a slice thread that had to share a processor with it would hold up the whole picture.
int SliceThreads()
{
    return std::clamp(zebcore::utility::CPUCount() - 1, 1, kMostSliceThreads);
}

std::optional<Libav::Decoder> OpenDecoder()
{
    const auto configure = [](AVCodecContext& context) {
        context.flags |= AV_CODEC_FLAG_LOW_DELAY; // no picture is held back for display order
        context.thread_type = FF_THREAD_SLICE;
        context.thread_count = SliceThreads();
        context.max_pixels = kMostPixels;
    };
    return Libav::Decoder::Open(AV_CODEC_ID_MPEG2VIDEO, configure, {}, Libav::FrameMemory::Recycled);
}

struct StartCode {
    size_t offset; // of the byte after the code's value
    uint8_t value;
};

// The start code whose 00 00 01 begins at or after the byte, and whose value is there too.
std::optional<StartCode> NextStartCode(std::span<const uint8_t> bytes, size_t from)
{
    const auto isCodeAt = [&](size_t at) {
        return bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1;
    };
    size_t at = from;
#ifdef __SSE2__
    // Sixteen places at a time, where two zeros in a row are rare in coded pictures.
    constexpr size_t kLanes = 16;
    const __m128i zero = _mm_setzero_si128();
    for (; at + kLanes + 3 < bytes.size(); at += kLanes) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bytes[at]));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bytes[at + 1]));
        auto zeros = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, zero), _mm_cmpeq_epi8(next, zero))));
        for (; zeros != 0; zeros &= zeros - 1) {
            const size_t code = at + static_cast<size_t>(std::countr_zero(zeros));
            if (bytes[code + 2] == 1) return StartCode{code + 4, bytes[code + 3]};
        }
    }
#endif
    for (; at + 3 < bytes.size(); ++at)
        if (isCodeAt(at)) return StartCode{at + 4, bytes[at + 3]};
    return std::nullopt;
}

// The bytes after a start code, if there are as many.
std::optional<std::span<const uint8_t>> Payload(std::span<const uint8_t> bytes, const StartCode& code,
                                                size_t count)
{
    if (code.offset + count > bytes.size()) return std::nullopt;
    return bytes.subspan(code.offset, count);
}

// Whether the sequence extension that follows the header says that the pictures are frames.
bool IsProgressive(std::span<const uint8_t> bytes, size_t from)
{
    for (auto code = NextStartCode(bytes, from); code; code = NextStartCode(bytes, code->offset)) {
        if (code->value == kPictureStart || code->value == kGroupStart) return false;
        const auto payload = Payload(bytes, *code, 2);
        if (code->value == kExtensionStart && payload && (*payload)[0] >> 4 == kSequenceExtension)
            return ((*payload)[1] >> 3 & 1) != 0;
    }
    return false;
}

int RoundUp(int value, int multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

// A picture packed a band at a time by the threads that come to it. Its memory and the destination's must
// last until Finish has answered, or until it is gone: it waits for its helpers before it goes.
class PictureBands {
public:
    // With as many of the processors' threads as there are bands besides the caller's: a picture of one band
    // is packed by whoever joins.
    PictureBands(const Lmb::DecodedPicture& picture, const Lmb::Picture& destination, int rowsPerBand,
                 Lmb::Stores stores)
        : mPicture(picture), mDestination(destination), mRowsPerBand(rowsPerBand), mStores(stores)
    {
        const auto count = static_cast<size_t>((picture.height + rowsPerBand - 1) / rowsPerBand);
        zebcore::threads::Executor& threads = *zebcore::threads::GetCPUBoundExecutor();
        const size_t helpers = zebcore::threads::Spread::HelpersFor(threads, count);
        mSpread = zebcore::threads::Spread::Start(threads, count, helpers, [this](size_t band) noexcept {
            if (!Pack(static_cast<int>(band))) mIsWhole = false;
        });
    }
    ~PictureBands() { mSpread->Join(); }
    PictureBands(const PictureBands&) = delete;
    PictureBands& operator=(const PictureBands&) = delete;

    // Packs bands until none is left.
    void Help() noexcept { mSpread->Help(); }

    // Whether every band was packed, once they all are.
    bool Finish()
    {
        mSpread->Join();
        return mIsWhole;
    }

private:
    bool Pack(int band) const
    {
        const int top = band * mRowsPerBand;
        Lmb::DecodedPicture from = mPicture;
        Lmb::Picture to = mDestination;
        from.DropTopRows(top);
        to.pixels = mDestination.Row(top);
        from.height = to.height = std::min(from.height, mRowsPerBand);
        return Lmb::DecodedPictureConverter().Convert(from, to, mStores);
    }

    const Lmb::DecodedPicture mPicture;
    const Lmb::Picture mDestination;
    const int mRowsPerBand;
    const Lmb::Stores mStores;
    std::atomic<bool> mIsWhole = true;
    std::shared_ptr<zebcore::threads::Spread> mSpread;
};

bool bufstream::CodedPicture::IsReference() const
{
    return type != kBPicture;
}

bool bufstream::Reference::Is(const CodedPicture& picture) const
{
    return picture.known.get() == this || std::ranges::equal(coded, picture.bytes);
}

void bufstream::Flush()
{
    Settle();
    mHeld.clear();
    mAheadHeld.clear();
    mAddress = nullptr;
    mSize = 0;
    mSequenceHeader = SIZE_MAX;
    mPictures.clear();
    mCursor = 0;
    mNext = 0;
}

bool bufstream::FindSequenceHeader()
{
    // A size given without a buffer is nothing to scan.
    if (!mAddress) return false;
    const auto buffer = Buffer();
    auto code = NextStartCode(buffer, 0);
    while (code && code->value != kSequenceStart)
        code = NextStartCode(buffer, code->offset);
    if (!code) return false;
    Settle();
    mSequenceHeader = code->offset - 4;
    SplitPictures(mSequenceHeader);
    mCursor = 0;
    mNext = PicturesAlreadyDecoded();
    TakeHeldPictures();
    if (mNext > 0) ForgetReferencesBefore(mPictures.front());
    if (mNext < mPictures.size()) StartDecodingAhead();
    // The decode starts on what the ends of the pictures showed, and the rest of their bytes are compared
    // meanwhile. Should they differ, the buffer is decoded from its start, which forgets what the decoder
    // holds.
    if (!AreKnownPicturesWhole()) {
        Settle();
        mDecoded.clear();
        mHeld.clear();
        SplitPictures(mSequenceHeader);
        mNext = 0;
        if (mPictures.empty())
            ForgetReferences();
        else
            StartDecodingAhead();
    }
    return true;
}

std::optional<bufstream::Sequence> bufstream::ReadSequence(size_t header) const
{
    const auto buffer = Buffer();
    const auto code = NextStartCode(buffer, header);
    const auto sizes = code ? Payload(buffer, *code, 3) : std::nullopt;
    if (!sizes || code->value != kSequenceStart) return std::nullopt;
    const int width = (*sizes)[0] << 4 | (*sizes)[1] >> 4;
    const int height = ((*sizes)[1] & 0x0F) << 8 | (*sizes)[2];
    if (width == 0 || height == 0 || width > kLongestSide || height > kLongestSide) return std::nullopt;
    const int macroblockRows = IsProgressive(buffer, code->offset) ? kMacroblockRows : kFieldMacroblockRows;
    return Sequence{width, height, RoundUp(height, macroblockRows)};
}

bool bufstream::ProcessSequenceHeader()
{
    mSequence = ReadSequence(mSequenceHeader);
    return mSequence.has_value();
}

int32_t bufstream::Height() const
{
    const Sequence* sequence = mSequence ? &*mSequence : nullptr;
    if (mCursor < mPictures.size() && mPictures[mCursor].sequence) sequence = &*mPictures[mCursor].sequence;
    return sequence ? sequence->WrittenRows() : 0;
}

int bufstream::Sequence::WrittenRows() const
{
    // A real decoder may write every row that it decodes, which is a whole number of macroblocks.
    return Host::GetConfiguration().Strict() ? codedHeight : height;
}

// A picture ends where the headers of the next begin, and a first field goes on into its second.
void bufstream::SplitPictures(size_t from)
{
    mPictures.clear();
    const auto buffer = Buffer();
    size_t start = from;
    std::optional<size_t> nextStart; // the headers after a whole picture belong to the next
    std::optional<size_t> sequence;
    CodedPicture picture;
    bool hasPicture = false;
    bool isWhole = true;
    bool isSecondField = false;
    bool awaitsCodingExtension = false;

    for (auto code = NextStartCode(buffer, from); code; code = NextStartCode(buffer, code->offset)) {
        const size_t at = code->offset - 4;
        if (code->value == kPictureStart) {
            if (hasPicture && isWhole) {
                const size_t end = nextStart.value_or(at);
                picture.bytes = buffer.subspan(start, end - start);
                mPictures.push_back(std::exchange(picture, {}));
                start = end;
                hasPicture = false;
            }
            isSecondField = hasPicture;
            if (!hasPicture) {
                const auto header = Payload(buffer, *code, 2);
                if (!header) break;
                const uint32_t word = (*header)[0] << 8 | (*header)[1];
                picture.temporalReference = static_cast<int32_t>(word >> 6);
                picture.type = static_cast<int32_t>(word >> 3 & 7);
                if (sequence && *sequence >= start) picture.sequence = ReadSequence(*sequence);
                hasPicture = true;
            }
            isWhole = true; // unless its coding extension says that it is a first field
            awaitsCodingExtension = true;
            nextStart.reset();
            if (auto known = isSecondField ? nullptr : KnownPictureAt(start)) {
                const size_t length = known->coded.size();
                picture.bytes = buffer.subspan(start, length);
                picture.known = std::move(known);
                mPictures.push_back(std::exchange(picture, {}));
                start += length;
                hasPicture = false;
                awaitsCodingExtension = false;
                code->offset = start; // the search goes on at the headers of the next picture
            }
        } else if (code->value == kExtensionStart) {
            const auto extension = Payload(buffer, *code, 3);
            if (awaitsCodingExtension && extension && (*extension)[0] >> 4 == kPictureCodingExtension) {
                if (((*extension)[2] & 3) != kFramePicture && !isSecondField) isWhole = false;
                awaitsCodingExtension = false;
            }
        } else if (code->value == kSequenceStart || code->value == kGroupStart) {
            if (hasPicture && isWhole && !nextStart) nextStart = at;
            if (code->value == kSequenceStart) sequence = at;
        } else {
            awaitsCodingExtension = false;
        }
    }
    if (hasPicture) {
        picture.bytes = buffer.subspan(start);
        mPictures.push_back(picture);
    }
}

// The reference that was decoded from the picture that starts here, so that its slices needn't be searched.
// The picture ends where another picture's headers start, or with the buffer.
std::shared_ptr<const bufstream::Reference> bufstream::KnownPictureAt(size_t start) const
{
    const auto buffer = Buffer();
    for (const auto& reference : mDecoded) {
        const std::vector<uint8_t>& coded = reference->coded;
        const size_t end = start + coded.size();
        const size_t compared = std::min(coded.size(), kComparedEnd);
        if (coded.empty() || end > buffer.size() ||
            std::memcmp(&buffer[start], coded.data(), compared) != 0 ||
            std::memcmp(&buffer[end - compared], &coded[coded.size() - compared], compared) != 0)
            continue;
        const auto next = NextStartCode(buffer, end);
        const bool endsThere =
            next && next->offset == end + 4 &&
            (next->value == kPictureStart || next->value == kSequenceStart || next->value == kGroupStart);
        // One that ended its last buffer may have been cut short there.
        if (end == buffer.size() || endsThere) return reference;
    }
    return nullptr;
}

// Whether each picture that was told by its ends has all of its reference's bytes.
bool bufstream::AreKnownPicturesWhole() const
{
    return std::ranges::all_of(mPictures, [](const CodedPicture& picture) {
        return !picture.known || std::ranges::equal(picture.known->coded, picture.bytes);
    });
}

// A buffer starts again at an I picture, and the next starts there or later: the references decoded before
// the one that this buffer starts with are of no further use.
void bufstream::ForgetReferencesBefore(const CodedPicture& picture)
{
    const auto first = std::ranges::find_if(mDecoded, [&](const auto& each) { return each->Is(picture); });
    if (first != mDecoded.end()) mDecoded.erase(mDecoded.begin(), first);
}

// Where the stream may go on from what it holds: after the latest reference that it decoded, when that is in
// the buffer with what the next picture needs.
size_t bufstream::PicturesAlreadyDecoded() const
{
    if (!mLatest) return 0;
    const auto latest =
        std::ranges::find_if(mPictures, [this](const auto& each) { return mLatest->Is(each); });
    if (latest == mPictures.end()) return 0;

    const auto earlierReference = std::find_if(std::make_reverse_iterator(latest), mPictures.rend(),
                                               [](const CodedPicture& each) { return each.IsReference(); });
    const bool hasEarlier = earlierReference != mPictures.rend();
    if (hasEarlier && !(mEarlier && mEarlier->Is(*earlierReference))) return 0;
    const auto next = std::next(latest);
    // A B picture with only one reference before it takes that one for both.
    if (next != mPictures.end() && !next->IsReference() && !hasEarlier && mEarlier) return 0;
    return next - mPictures.begin();
}

const AVFrame* bufstream::Decode(const CodedPicture& picture)
{
    if (!mDecoder) mDecoder = OpenDecoder();
    const auto padding = picture.isPadded ? Libav::Padding::Present : Libav::Padding::Absent;
    ++mPicturesDecoded;
    const bool isTaken = mDecoder && mDecoder->Send(picture.bytes, padding);
    const AVFrame* frame = isTaken ? mDecoder->Receive() : nullptr;
    if (!frame || picture.IsReference() == (frame->pict_type == AV_PICTURE_TYPE_B)) {
        // A flush would leave it waiting for the second field of a picture that has none.
        mDecoder.reset();
        ForgetReferences();
        return nullptr;
    }
    if (picture.IsReference()) {
        mEarlier = std::exchange(
            mLatest, std::make_shared<const Reference>(Reference{{picture.bytes.begin(), picture.bytes.end()},
                                                                 Libav::Own(Libav::av_frame_clone(frame))}));
        if (mDecoded.size() == kMostDecodedReferences) mDecoded.pop_front();
        mDecoded.push_back(mLatest);
    }
    return frame;
}

// libavcodec refuses a B picture with one reference unless its group says that it is closed. Then the
// reference goes through twice, and so stands on both sides.
const AVFrame* bufstream::DecodeOpeningPicture(const CodedPicture& reference, const CodedPicture& picture)
{
    if (const AVFrame* frame = Decode(picture)) return frame;
    // The failure left a new decoder, which sees the group from its start.
    mIsDecoderClean = true;
    return Decode(reference) && Decode(reference) ? Decode(picture) : nullptr;
}

void bufstream::ForgetReferences()
{
    mEarlier.reset();
    mLatest.reset();
    if (mDecoder) mDecoder->Flush();
}

std::shared_ptr<const bufstream::Reference> bufstream::FindReference(const CodedPicture& picture) const
{
    const auto found = std::ranges::find_if(mDecoded, [&](const auto& each) { return each->Is(picture); });
    return found == mDecoded.end() ? nullptr : *found;
}

// Touches only the decoder and its references, so that a picture can be written meanwhile.
const AVFrame* bufstream::DecodeNext()
{
    if (mNext == 0) {
        ForgetReferences();
        mIsDecoderClean = !mDecoder;
    }
    const AVFrame* frame = DecodeInTurn(mNext);
    // How libavcodec hides a damaged picture's lost slices, and even whether it decodes a picture at all, may
    // depend on what it decoded before the buffer. Such a picture is decoded again on a decoder that has seen
    // only the buffer's pictures, so that it comes out the same whatever was asked for before.
    if ((!frame || frame->decode_error_flags != 0) && !mIsDecoderClean) frame = DecodeAgainFromStart(mNext);
    if (frame) ++mNext;
    return frame;
}

// An opening B picture is decoded on the group's first picture.
const AVFrame* bufstream::DecodeInTurn(size_t index)
{
    const CodedPicture& picture = mAheadPictures[index];
    const bool opensGroup = index == 1 && !picture.IsReference();
    return opensGroup ? DecodeOpeningPicture(mAheadPictures.front(), picture) : Decode(picture);
}

// On a new decoder, through the references before the picture. Those that the decoder kept of the buffer's
// pictures are decoded anew, as they may hold what came before it; the held ones from their own bytes, as
// the caller's may be gone.
const AVFrame* bufstream::DecodeAgainFromStart(size_t index)
{
    const auto isOfBuffer = [&](const std::shared_ptr<const Reference>& reference) {
        for (size_t at = 0; at <= index; ++at)
            if (at < mAheadHeld.size() ? reference == mAheadHeld[at] : reference->Is(mAheadPictures[at]))
                return true;
        return false;
    };
    std::erase_if(mDecoded, isOfBuffer);
    // libavutil counts a frame's references where a sanitizer can't see them, and the memory of a closed
    // decoder's frames goes with the last. The caller may just have let go of one that it wrote, so the old
    // decoder is closed on the caller's thread once this decode has stopped.
    if (mDecoder) mRetiredDecoders.push_back(*std::exchange(mDecoder, std::nullopt));
    ForgetReferences();
    mIsDecoderClean = true;
    for (size_t at = 0; at < index; ++at) {
        CodedPicture picture = mAheadPictures[at];
        if (!picture.IsReference()) continue;
        if (at < mAheadHeld.size()) {
            picture.bytes = mAheadHeld[at]->coded;
            picture.isPadded = false;
        }
        if (!Decode(picture)) return nullptr;
    }
    return DecodeInTurn(index);
}

// Nothing after a picture that can't be decoded can be decoded either, and what went before may have been
// decoded on it.
void bufstream::GiveUpAtNext()
{
    mDecoded.clear();
    mPictures.resize(std::exchange(mNext, 0));
}

bool bufstream::NextPicture(int32_t& temporalReference, int32_t& pictureType)
{
    if (mCursor >= mPictures.size()) return false;
    // The caller made room for as many rows as it was told before it asked for the picture.
    const int rows = Height();
    const size_t index = mCursor++;
    temporalReference = mPictures[index].temporalReference;
    pictureType = mPictures[index].type;
    if (mPictures[index].sequence) mSequence = mPictures[index].sequence;

    // A held picture was written before, when it was decoded, and the caller seldom reads it again. Its bytes
    // go past the caches, which the decode beside it works from.
    if (index < mHeld.size()) {
        const std::shared_ptr<const Reference> held = std::move(mHeld[index]);
        return Write(*held->frame, rows, Lmb::Stores::Streamed);
    }
    const Taken taken = TakeDecoded(index, rows);
    if (taken.bands) return taken.bands->Finish();
    if (taken.placed) return Write(*taken.placed, Lmb::Stores::Cached);
    return taken.frame && Write(*taken.frame, rows);
}

// What the decoder holds of the buffer, to be written while the pictures after it decode.
void bufstream::TakeHeldPictures()
{
    mHeld.clear();
    for (size_t index = 0; index < mNext; ++index) {
        auto reference = FindReference(mPictures[index]);
        if (!reference) {
            mHeld.clear();
            mNext = 0;
            return;
        }
        mHeld.push_back(std::move(reference));
    }
}

// The pictures after those that the decoder holds are decoded one after another, a few ahead of the caller,
// while the caller writes those before: the decode needs the processors and the write the memory. They are
// decoded from a copy of their bytes, made once for the buffer: the first of them, with what the decoder
// may read past it, before the decode starts, and the others meanwhile.
void bufstream::StartDecodingAhead()
{
    // An opening B picture is decoded on the group's first picture.
    const size_t first = mNext == 1 ? 0 : mNext;
    const uint8_t* from = mPictures[first].bytes.data();
    const auto& last = mPictures.back().bytes;
    const size_t size = static_cast<size_t>(last.data() + last.size() - from);
    if (mAheadBytes.size() < size + AV_INPUT_BUFFER_PADDING_SIZE)
        mAheadBytes.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    mAheadPictures = mPictures;
    mAheadHeld = mHeld;
    // Whatever the decoder saw before the held pictures is still in it.
    if (mNext > 0) mIsDecoderClean = false;
    for (size_t index = first; index < mPictures.size(); ++index) {
        CodedPicture& picture = mAheadPictures[index];
        picture.bytes =
            std::span<const uint8_t>(mAheadBytes).subspan(picture.bytes.data() - from, picture.bytes.size());
        picture.isPadded = true;
    }
    std::memset(&mAheadBytes[size], 0, AV_INPUT_BUFFER_PADDING_SIZE);
    const size_t ready = std::min(size, AheadBytesNeededFor(mNext));
    std::memcpy(mAheadBytes.data(), from, ready);

    std::unique_lock lock(mAhead.mutex);
    mAhead.hasEnded = false;
    mAhead.taken = mNext;
    mAhead.decoded.clear();
    mAhead.copied = ready == size ? mAheadBytes.size() : ready;
    ResumeDecodingAhead(lock);
    lock.unlock();

    std::memcpy(&mAheadBytes[ready], from + ready, size - ready);
    lock.lock();
    mAhead.copied = mAheadBytes.size();
    mAhead.changed.notify_all();
}

// How far the copy must have come for the picture to be decoded.
size_t bufstream::AheadBytesNeededFor(size_t index) const
{
    const auto& bytes = mAheadPictures[index].bytes;
    return static_cast<size_t>(bytes.data() + bytes.size() - mAheadBytes.data()) +
           AV_INPUT_BUFFER_PADDING_SIZE;
}

// Only while the thread is not running may the next picture to decode be read here.
void bufstream::ResumeDecodingAhead(std::unique_lock<std::mutex>& /*lock*/)
{
    if (mAhead.isRunning || mAhead.isStopping || mAhead.hasEnded || mNext >= mAheadPictures.size() ||
        mNext >= mAhead.taken + kMostPicturesAhead)
        return;
    mAhead.isRunning = true;
    DecodeAheadThreads().Post([this] { DecodeWhileWanted(); });
}

// Runs until the caller has enough pictures waiting, and is started again when it takes one, so that no
// thread waits for a caller that may not come back.
void bufstream::DecodeWhileWanted()
{
    std::unique_lock lock(mAhead.mutex);
    while (!mAhead.isStopping && !mAhead.hasEnded && mNext < mAheadPictures.size() &&
           mNext < mAhead.taken + kMostPicturesAhead) {
        const size_t index = mNext;
        const size_t needed = AheadBytesNeededFor(index);
        mAhead.changed.wait(lock, [&] { return mAhead.isStopping || mAhead.copied >= needed; });
        if (mAhead.isStopping) break;
        lock.unlock();
        Libav::Handle<AVFrame> frame;
        std::exception_ptr fault;
        try {
            if (const AVFrame* decoded = DecodeNext()) frame = Libav::Own(Libav::av_frame_clone(decoded));
        } catch (...) {
            fault = std::current_exception();
        }
        lock.lock();
        // The caller would otherwise wake only to write it while the decoder waits for the next buffer.
        const bool isAwaitedLast = mAhead.awaited == index && mNext >= mAheadPictures.size();
        std::optional<Placed> placed =
            frame && isAwaitedLast ? Place(*frame, mAhead.awaitedRows) : std::nullopt;
        if (auto bands = placed ? StartWriting(*placed) : nullptr) {
            mAhead.writing = std::move(frame);
            mAhead.bands = bands;
            mAhead.changed.notify_all();
            lock.unlock();
            bands->Help();
            lock.lock();
            continue;
        }
        if (frame) {
            mAhead.decoded.emplace(index, Decoded{std::move(frame), placed});
        } else {
            mAhead.hasEnded = true;
            mAhead.fault = fault;
        }
        mAhead.changed.notify_all();
    }
    mAhead.isRunning = false;
    mAhead.changed.notify_all();
}

// The caller asks for the pictures in order. None when the decode of this one failed.
bufstream::Taken bufstream::TakeDecoded(size_t index, int rows)
{
    {
        std::unique_lock lock(mAhead.mutex);
        for (;;) {
            if (auto found = mAhead.decoded.extract(index)) {
                mAhead.taken = index + 1;
                mAhead.awaited.reset();
                ResumeDecodingAhead(lock);
                Decoded& decoded = found.mapped();
                return {std::move(decoded.frame), decoded.placed, nullptr};
            }
            // The thread has stopped at the buffer's last picture, and Settle forgets what was awaited.
            if (mAhead.bands && mAhead.awaited == index) {
                mAhead.taken = index + 1;
                return {std::move(mAhead.writing), std::nullopt, std::exchange(mAhead.bands, nullptr)};
            }
            if (mAhead.hasEnded || (!mAhead.isRunning && mNext > index)) break;
            ResumeDecodingAhead(lock);
            if (!mAhead.isRunning) break;
            mAhead.awaited = index;
            mAhead.awaitedRows = rows;
            mAhead.changed.wait(lock);
        }
    }
    const std::exception_ptr fault = mAhead.fault;
    Settle();
    if (fault) std::rethrow_exception(fault);
    return {};
}

bool bufstream::IsDecoding()
{
    const std::scoped_lock lock(mAhead.mutex);
    return mAhead.isRunning;
}

// Threads that last, so that none is made for each picture and the decoders' buffers come from the same few
// heaps.
zebcore::threads::Executor& bufstream::DecodeAheadThreads()
{
    static auto& threads = *new zebcore::threads::ExecutorPtr(zebcore::threads::CreateCPUBoundExecutor());
    return *threads;
}

// Stops decoding ahead, after the picture that is decoding. What was decoded stays among the references; a
// picture that failed ends the buffer there.
void bufstream::Settle()
{
    std::unique_lock lock(mAhead.mutex);
    mAhead.isStopping = true;
    mAhead.changed.wait(lock, [this] { return !mAhead.isRunning; });
    mAhead.isStopping = false;
    mAhead.decoded.clear();
    mAhead.awaited.reset();
    mAhead.writing = nullptr;
    mAhead.bands = nullptr;
    mRetiredDecoders.clear();
    if (!std::exchange(mAhead.hasEnded, false)) return;
    if (std::exchange(mAhead.fault, nullptr)) {
        mDecoder.reset();
        ForgetReferences();
    }
    GiveUpAtNext();
}

namespace {

bool NeedsOnlyPacking(const Lmb::DecodedPicture& picture, const HostPixels::Format& destination)
{
    return picture.format == AV_PIX_FMT_YUV422P && destination.IsPacked();
}

// While nothing decodes, all processors share the work. A picture written while another decodes is packed by
// the writing thread alone, which leaves the other processors to the decoder's slices.
bool PackInBands(const Lmb::DecodedPicture& picture, const Lmb::Picture& destination, bool isBesideDecode,
                 Lmb::Stores stores)
{
    return PictureBands(picture, destination, isBesideDecode ? picture.height : kRowsPerBand, stores)
        .Finish();
}

// The buffer of the frame's that holds this byte.
const AVBufferRef* BufferHolding(const AVFrame& frame, const uint8_t* byte)
{
    const auto holds = [byte](const AVBufferRef* buffer) {
        return buffer && byte >= buffer->data && byte < buffer->data + buffer->size;
    };
    const auto found = std::ranges::find_if(frame.buf, holds);
    if (found != std::end(frame.buf)) return *found;
    const std::span extended(frame.extended_buf, frame.extended_buf ? frame.nb_extended_buf : 0);
    const auto extra = std::ranges::find_if(extended, holds);
    return extra != extended.end() ? *extra : nullptr;
}

// How many rows of the picture the frame's memory holds, whole rows in every plane.
int RowsInMemory(const AVFrame& frame)
{
    const AVPixFmtDescriptor* format = Libav::av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format || format->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) return 0;
    int rows = INT_MAX;
    for (int index = 0; index < format->nb_components; ++index) {
        const int plane = format->comp[index].plane;
        const AVBufferRef* buffer = BufferHolding(frame, frame.data[plane]);
        if (!buffer || frame.linesize[plane] <= 0) return 0;
        const ptrdiff_t bytes = buffer->data + buffer->size - frame.data[plane];
        const bool isChroma = (index == 1 || index == 2) && !(format->flags & AV_PIX_FMT_FLAG_RGB);
        const int64_t planeRows = bytes / frame.linesize[plane];
        rows = static_cast<int>(
            std::min<int64_t>(rows, isChroma ? planeRows << format->log2_chroma_h : planeRows));
    }
    return rows;
}

bool HasChromaOf(const HostPixels::Format& format, int32_t chromaFormat)
{
    constexpr int32_t kChroma420 = 1;
    constexpr int32_t kChroma422 = 2;
    using HostPixels::ChromaSubsampling;
    return chromaFormat == (format.subsampling == ChromaSubsampling::k422 ? kChroma422 : kChroma420);
}

} // namespace

// The rows that the decoder wrote of the frame: as a real decoder would, whole macroblocks when the frame is
// as the sequence says, else only the frame's own; and never more than its memory holds.
int bufstream::DecodedRows(const AVFrame& frame) const
{
    const bool isAsSequence = frame.width == mSequence->width && frame.height == mSequence->height;
    return std::min(isAsSequence ? mSequence->WrittenRows() : frame.height, RowsInMemory(frame));
}

// The picture fills the rows that the caller was promised, as wide as its rows are. A header may claim
// another size than the decoder found, and what it decoded may then be too small: that picture fails.
std::optional<bufstream::Placed> bufstream::Place(const AVFrame& frame, int rows) const
{
    const HostPixels::Format format =
        HostPixels::DescribeRendererFormat(static_cast<uint32_t>(mParameters.rendererCode));
    const HostPixelFormat code = format.code;
    if (!mSequence || !format.IsUncompressed() || !HasChromaOf(format, mParameters.chromaFormat) ||
        !mPlanes[0])
        return std::nullopt;

    // The rows say how wide the destination is. A narrower picture can't fill it.
    constexpr int kPair = 2;
    const int width = static_cast<int>(std::abs(mRowBytes[0]) * kPair / format.RowBytes(kPair));
    if (width <= 0 || rows <= 0 || frame.width < width || DecodedRows(frame) < rows) return std::nullopt;
    Lmb::DecodedPicture picture(frame, code);
    picture.width = width;
    picture.height = rows;

    const Lmb::Picture destination{mPlanes[0], mRowBytes[0], width, picture.height, code};
    const auto planes = format.Planes(mRowBytes[0], picture.height);
    bool liesAsLaidOut = true;
    for (int plane = 1; plane < MainConceptDecoder::kMaxPlanes && planes[plane].rows > 0; ++plane)
        liesAsLaidOut = liesAsLaidOut && mPlanes[plane] == mPlanes[0] + planes[plane].offset &&
                        mRowBytes[plane] == planes[plane].rowBytes;
    return Placed{picture, destination, format, liesAsLaidOut};
}

bool bufstream::Write(const AVFrame& frame, int rows, Lmb::Stores stores)
{
    const std::optional<Placed> placed = Place(frame, rows);
    return placed && Write(*placed, stores);
}

bool bufstream::Write(const Placed& placed, Lmb::Stores stores)
{
    const auto& [picture, destination, format, liesAsLaidOut] = placed;
    if (!liesAsLaidOut) return WriteThroughCopy(picture, format);
    return NeedsOnlyPacking(picture, format) ? PackInBands(picture, destination, IsDecoding(), stores)
                                             : mConverter.Convert(picture, destination, stores);
}

// The write of a picture that only needs packing, started on all processors, which the caller then joins. The
// caller is waiting meanwhile, and reads or changes none of what the write takes from here.
std::shared_ptr<PictureBands> bufstream::StartWriting(const Placed& placed)
{
    if (!placed.liesAsLaidOut || !NeedsOnlyPacking(placed.picture, placed.format)) return nullptr;
    try {
        return std::make_shared<PictureBands>(placed.picture, placed.destination, kRowsPerBand,
                                              Lmb::Stores::Cached);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// For planes that lie apart: each is copied from a picture of the usual layout.
bool bufstream::WriteThroughCopy(const Lmb::DecodedPicture& picture, const HostPixels::Format& format)
{
    const ptrdiff_t rowBytes = format.RowBytes(picture.width);
    mStaging.resize(format.BufferSize(picture.width, picture.height));
    if (!mConverter.Convert(picture, {mStaging.data(), rowBytes, picture.width, picture.height, format.code}))
        return false;
    const auto planes = format.Planes(rowBytes, picture.height);
    for (int plane = 0; plane < MainConceptDecoder::kMaxPlanes && planes[plane].rows > 0; ++plane) {
        if (!mPlanes[plane] || mRowBytes[plane] < planes[plane].rowBytes) return false;
        for (int row = 0; row < planes[plane].rows; ++row)
            std::memcpy(mPlanes[plane] + row * mRowBytes[plane],
                        &mStaging[planes[plane].offset + row * planes[plane].rowBytes],
                        planes[plane].rowBytes);
    }
    return true;
}
