// The codec SDK's decoder streams, which are costly to set up, and the pool that keeps them for each clip.
#pragma once

#include <HostSDK/Types.h>

#include <map>
#include <memory>
#include <mutex>

struct bufstream;
using DecoderStreamPtr = std::shared_ptr<bufstream>;

class MainConceptDecoderPool {
public:
    // One of the clip's streams that no decoder is built on, or null.
    DecoderStreamPtr BorrowInstance(PoolID pool);
    void AddInstance(PoolID pool, DecoderStreamPtr stream);

private:
    friend class MainConceptDecoder;
    friend class MainConceptDecoderPoolAllocPending;

    std::recursive_mutex mMutex;
    std::multimap<PoolID, DecoderStreamPtr> mStreams;
};

// Hold one from borrowing or making a stream until a decoder is built on it. Meanwhile no other thread
// borrows or purges.
class MainConceptDecoderPoolAllocPending {
public:
    explicit MainConceptDecoderPoolAllocPending(MainConceptDecoderPool& pool) : mLock(pool.mMutex) {}

private:
    std::scoped_lock<std::recursive_mutex> mLock;
};

// Has the use of one stream for as long as it lives.
class MainConceptDecoder {
public:
    static MainConceptDecoderPool& sDecoderPool;
    // A stream that is in use goes when its decoder does.
    static void PurgePoolByID(PoolID pool);

    MainConceptDecoder(const MainConceptDecoder&) = delete;
    MainConceptDecoder& operator=(const MainConceptDecoder&) = delete;

protected:
    explicit MainConceptDecoder(DecoderStreamPtr stream);
    ~MainConceptDecoder();

    const DecoderStreamPtr mStream;
};
