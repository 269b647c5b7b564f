// libavcodec's MPEG-2 decoder, made to hand out pictures in coded order, with the buffer of coded pictures
// that it works through and what it holds as references from one buffer to the next.
#pragma once

#include "DecodedPicture.h"
#include "LibavDecoder.h"

#include <Halvic/MPEG2Decoder.h>
#include <zebcore/Threads.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class PictureBands;

struct bufstream {
public:
    using Parameters = MainConceptDecoder::Parameters;

    explicit bufstream(const Parameters& parameters) : mParameters(parameters) {}
    // A decode that is still running uses the stream.
    ~bufstream() { Settle(); }
    bufstream(const bufstream&) = delete;
    bufstream& operator=(const bufstream&) = delete;

    void SetUp(const Parameters& parameters) { mParameters = parameters; }
    void SetChromaFormat(int32_t chromaFormat) { mParameters.chromaFormat = chromaFormat; }

    void Flush();
    void SetAddress(const uint8_t* address)
    {
        Settle();
        mAddress = address;
    }
    void SetSize(uint64_t size)
    {
        Settle();
        mSize = size;
    }
    bool FindSequenceHeader();
    bool ProcessSequenceHeader();
    int32_t Height() const;
    void SetDestination(const MainConceptDecoder::Planes& planes,
                        const MainConceptDecoder::PlaneRowBytes& rows)
    {
        mPlanes = planes;
        mRowBytes = rows;
    }
    bool NextPicture(int32_t& temporalReference, int32_t& pictureType);
    // How many coded pictures have gone to libavcodec, for telling a reference that was used again from one
    // that was decoded again.
    size_t PicturesDecoded() const { return mPicturesDecoded; }

    std::atomic<bool> isInUse = false;

private:
    struct Sequence {
        int width = 0;
        int height = 0;
        int codedHeight = 0; // a whole number of macroblocks, or of pairs of them for fields

        int WrittenRows() const;
    };

    struct Reference;

    // A frame picture or a pair of field pictures, with the headers before it.
    struct CodedPicture {
        std::span<const uint8_t> bytes;
        int32_t temporalReference = 0;
        int32_t type = 0;
        std::optional<Sequence> sequence;       // of a header before it
        bool isPadded = false;                  // readable past its end, as the decoder may read
        std::shared_ptr<const Reference> known; // found to be its bytes when the buffer was split

        bool IsReference() const;
    };

    struct Reference {
        std::vector<uint8_t> coded;
        Libav::Handle<AVFrame> frame;

        bool Is(const CodedPicture& picture) const;
    };

    // A picture as it is to be written.
    struct Placed {
        Lmb::DecodedPicture picture;
        Lmb::Picture destination;
        HostPixels::Format format;
        bool liesAsLaidOut;
    };

    // A picture decoded ahead. The last of the buffer, when the caller waits for it, comes placed.
    struct Decoded {
        Libav::Handle<AVFrame> frame;
        std::optional<Placed> placed;
    };

    // What the caller and the thread that decodes ahead share. The thread owns the decoder, its references
    // and the next picture to decode while it runs.
    struct Ahead {
        std::mutex mutex;
        std::condition_variable changed;
        bool isRunning = false;
        bool isStopping = false;
        bool hasEnded = false; // at a picture that failed, or at a fault
        size_t taken = 0;      // the pictures before this one have been handed to the caller
        size_t copied = 0;     // of the bytes that the pictures are decoded from
        std::map<size_t, Decoded> decoded;
        std::exception_ptr fault;
        // The picture that the caller waits for, and the rows that it was promised. When nothing is left to
        // decode after it, the thread starts writing it at once, and the caller joins in when it wakes.
        std::optional<size_t> awaited;
        int awaitedRows = 0;
        Libav::Handle<AVFrame> writing;
        std::shared_ptr<PictureBands> bands; // of that write
    };

    // A decoded picture for the caller, or one that the thread has begun to write, with its bands.
    struct Taken {
        Libav::Handle<AVFrame> frame;
        std::optional<Placed> placed;
        std::shared_ptr<PictureBands> bands;
    };

    std::span<const uint8_t> Buffer() const { return {mAddress, static_cast<size_t>(mSize)}; }
    std::optional<Sequence> ReadSequence(size_t header) const;
    void SplitPictures(size_t from);
    std::shared_ptr<const Reference> KnownPictureAt(size_t start) const;
    size_t PicturesAlreadyDecoded() const;
    void ForgetReferencesBefore(const CodedPicture& picture);
    const AVFrame* Decode(const CodedPicture& picture);
    const AVFrame* DecodeOpeningPicture(const CodedPicture& reference, const CodedPicture& picture);
    const AVFrame* DecodeNext();
    const AVFrame* DecodeInTurn(size_t index);
    const AVFrame* DecodeAgainFromStart(size_t index);
    void GiveUpAtNext();
    void TakeHeldPictures();
    static zebcore::threads::Executor& DecodeAheadThreads();
    void StartDecodingAhead();
    size_t AheadBytesNeededFor(size_t index) const;
    void ResumeDecodingAhead(std::unique_lock<std::mutex>& lock);
    void DecodeWhileWanted();
    Taken TakeDecoded(size_t index, int rows);
    static std::shared_ptr<PictureBands> StartWriting(const Placed& placed);
    void Settle();
    void ForgetReferences();
    std::shared_ptr<const Reference> FindReference(const CodedPicture& picture) const;
    bool AreKnownPicturesWhole() const;
    bool IsDecoding();
    int DecodedRows(const AVFrame& frame) const;
    std::optional<Placed> Place(const AVFrame& frame, int rows) const;
    bool Write(const AVFrame& frame, int rows, Lmb::Stores stores = Lmb::Stores::Cached);
    bool Write(const Placed& placed, Lmb::Stores stores);
    bool WriteThroughCopy(const Lmb::DecodedPicture& picture, const HostPixels::Format& format);

    Parameters mParameters;
    const uint8_t* mAddress = nullptr;
    uint64_t mSize = 0;
    size_t mSequenceHeader = SIZE_MAX;
    std::optional<Sequence> mSequence;
    std::vector<CodedPicture> mPictures; // of the buffer, from its first sequence header on
    size_t mCursor = 0;                  // the next picture asked for
    size_t mNext = 0;                    // the decoder stands before this picture
    MainConceptDecoder::Planes mPlanes{};
    MainConceptDecoder::PlaneRowBytes mRowBytes{};

    std::optional<Libav::Decoder> mDecoder; // opened by the first picture
    std::vector<Libav::Decoder> mRetiredDecoders;
    std::atomic<size_t> mPicturesDecoded = 0;
    bool mIsDecoderClean = false; // it has decoded nothing but the buffer's pictures, from the first on
    // The two references that the decoder stands on, and the latest references, to be written again without
    // decoding. Each is kept once, however many of these hold it.
    std::shared_ptr<const Reference> mEarlier;
    std::shared_ptr<const Reference> mLatest;
    std::deque<std::shared_ptr<const Reference>> mDecoded;
    // The references of the pictures before the first that has to be decoded.
    std::vector<std::shared_ptr<const Reference>> mHeld;
    Lmb::DecodedPictureConverter mConverter;
    std::vector<uint8_t> mStaging; // for planes that don't lie as the format would lay them
    // The pictures that are decoded ahead, as the caller's pictures but read from a copy of their bytes,
    // which the caller may drop before the decode has got to them.
    std::vector<uint8_t> mAheadBytes;
    std::vector<CodedPicture> mAheadPictures;
    std::vector<std::shared_ptr<const Reference>> mAheadHeld; // the caller's mHeld, which it gives away
    Ahead mAhead;
};
