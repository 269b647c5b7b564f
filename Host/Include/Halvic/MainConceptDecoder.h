// The codec SDK's decoder streams, which are costly to set up, the pool that keeps them for each clip, and
// the decoder that works through a buffer of coded pictures on one of them.
#pragma once

#include <HostSDK/Types.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>

struct bufstream;
using DecoderStreamPtr = std::shared_ptr<bufstream>;

class MainConceptDecoderPool {
public:
    // One of the clip's streams that no decoder is built on, or null.
    DecoderStreamPtr BorrowInstance(int32_t pool);
    void AddInstance(int32_t pool, DecoderStreamPtr stream);

private:
    friend class MainConceptDecoder;
    friend class MainConceptDecoderPoolAllocPending;

    std::recursive_mutex mMutex;
    std::multimap<int32_t, DecoderStreamPtr> mStreams;
};

// Hold one from borrowing or making a stream until a decoder is built on it. Meanwhile no other thread
// borrows or purges.
class MainConceptDecoderPoolAllocPending {
public:
    explicit MainConceptDecoderPoolAllocPending(MainConceptDecoderPool& pool) : mLock(pool.mMutex) {}

private:
    std::scoped_lock<std::recursive_mutex> mLock;
};

// Has the use of one stream for as long as it lives, and serves one thread at a time.
class MainConceptDecoder {
public:
    static constexpr int kMaxPlanes = 3;
    using Planes = std::array<uint8_t*, kMaxPlanes>;
    using PlaneRowBytes = std::array<int32_t, kMaxPlanes>;

    // How a decoder is set up. The SDK's settings have values that its callers fix and a meaning that is its
    // own.
    struct Parameters {
        int32_t poolID = 0;
        int32_t chromaFormat = 0; // 1 for 4:2:0, 2 for 4:2:2
        std::array<int32_t, 4> sdkSettings{};
        int32_t rendererCode = 0; // of the pixel format that the pictures are written in
        std::array<uint8_t, 2> sdkFlags{};
    };

    static MainConceptDecoderPool& sDecoderPool;
    // A stream that is in use goes when its decoder does.
    static void PurgePoolByID(int32_t pool);

    MainConceptDecoder(DecoderStreamPtr stream, const Parameters& parameters);
    MainConceptDecoder(const MainConceptDecoder&) = delete;
    MainConceptDecoder& operator=(const MainConceptDecoder&) = delete;

    // Forgets the buffer and where it stood in it.
    void FlushCache();
    // The coded pictures, one after the other in coded order. They must last until the last picture of
    // them has been asked for.
    void SetCompressedBuffer(const uint8_t* address);
    void SetInfo(uint64_t size);

    // Goes to the buffer's first sequence header, and reads it.
    [[nodiscard]] bool FindSequenceHeader();
    [[nodiscard]] bool ProcessSequenceHeader();
    // The rows that the next picture writes.
    int32_t GetHeight() const;

    // Where the next picture goes: the planes of the set-up pixel format, the first for a packed one.
    void SetDestinationBuffer(const Planes& planes, const PlaneRowBytes& rowBytes);
    // Decodes the buffer's next picture into the destination. False when it can't, and then also for the
    // pictures that depend on it. The type is 1 for I, 2 for P and 3 for B.
    [[nodiscard]] bool GetNextPicture(int32_t& temporalReference, int32_t& pictureType);

protected:
    ~MainConceptDecoder();

    const DecoderStreamPtr mStream;
};
