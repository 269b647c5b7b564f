// Reads uncompressed and DV samples into host frames without blocking the caller.
//
// With a block size, the file is read in whole blocks that neighbouring frames share, and the blocks stay in
// the host's frame cache. Without one, each sample is read by itself, straight into its frame where its place
// in the file allows. Either way, bytes that are already being read are not asked for again.
//
// The owner calls Init, then Open, and sets the block size, the repack mode and the client before the first
// request.
#pragma once

#include "SampleRepacking.h"

#include <HostSDK/HostParams.h>
#include <Quorn/File.h>
#include <zebcore/Threads.h>

#include <list>

namespace Importer {

class AsyncFileFrameReader {
public:
    // A block-mode frame that reports no row stride and doesn't match the sample can't be read into.
    static constexpr auto kNoRowStride = static_cast<HostResult>(static_cast<int32_t>(0x80000000U));
    static constexpr PoolID kNoPool = 0xFFFFFFFF;

    struct ReadParams {
        uint64_t fileOffset = 0;
        uint32_t byteCount = 0;
        int32_t frame = 0;
        int64_t frameTime = 0;
        FrameFormat format;
        Frame::Aspect aspect;
    };

    // Called once for every queued request, on any thread, with Ok and the frame, or with the reason why
    // there is none: the frame's creation failed (4), the file reader refused the read (99), the read failed
    // (22), the sample doesn't fill the frame (2), or kNoRowStride. Must not throw.
    using Client = std::function<void(const ReadParams&, const Frame&, HostResult)>;

    AsyncFileFrameReader();
    ~AsyncFileFrameReader();
    AsyncFileFrameReader(const AsyncFileFrameReader&) = delete;
    AsyncFileFrameReader& operator=(const AsyncFileFrameReader&) = delete;

    // Measures the file's sectors and makes the one thread on which requests run. Requests reach the host
    // through the module's own suites, so the basic suite is not kept.
    HostResult Init(std::u16string path, const BasicSuite* basic, PoolID poolID, uint32_t blockSize);
    // ReadFailed without a path or a file there.
    HostResult Open();
    // BadFile before Init.
    HostResult QueueRead(const ReadParams& params);
    HostResult WaitForPendingReads();
    // Waits like WaitForPendingReads. Requests queued afterwards are refused.
    HostResult Close();

    void SetBlockSize(uint32_t blockSize); // rounded up to whole sectors
    void SetRepackMode(RepackMode mode) { mRepackMode = mode; }
    void SetClient(Client client) { mClient = std::move(client); }

    PoolID GetPoolID() const { return mPoolID; }
    uint32_t GetSectorSize() const { return mSectorSize; }
    bool IsOpen() const { return mIsOpen; }
    // Reads that have ended, kept for the next ones.
    size_t IdleItemCount() const;

private:
    class Ticket;
    struct Request;
    struct AsyncItem;
    using RequestPtr = std::shared_ptr<Request>;
    using ItemPtr = std::shared_ptr<AsyncItem>;
    using ItemKey = std::pair<uint64_t, size_t>; // file offset and length

    void ReadFrame(const RequestPtr& request);
    HostResult ReadExactRange(const RequestPtr& request);
    HostResult ReadBlocks(const RequestPtr& request);
    bool JoinRead(const ItemKey& key, const RequestPtr& request);
    bool UseCachedBlock(uint64_t start, Request& request);
    HostResult ReadIntoRawBuffer(const ItemKey& key, const RequestPtr& request);
    ItemPtr GetAsyncItem(uint64_t start, std::span<uint8_t> bytes, std::shared_ptr<Frame> buffer);
    void Recycle(AsyncItem* item);
    HostResult StartRead(const ItemPtr& item, const RequestPtr& request);
    void OnReadComplete(ItemKey key, const Quorn::Transfer& transfer);
    void NotifyDependents(const ItemKey& key, AsyncItem& item, bool isRead);
    void CacheBlock(const AsyncItem& block) const;
    void Deliver(Request& request) const;
    bool Fill(const Request& request) const;

    std::u16string mPath;
    PoolID mPoolID = kNoPool;
    uint32_t mSectorSize = 0;
    uint32_t mBlockSize = 0;
    RepackMode mRepackMode = RepackMode::Copy;
    Client mClient;
    zebcore::threads::ExecutorPtr mExecutor; // null until Init
    Quorn::AsyncFileReader mFile;
    std::atomic<bool> mIsOpen = false;

    // Guards both lists and what each item and request still waits for.
    mutable std::mutex mMutex;
    std::vector<std::unique_ptr<AsyncItem>> mIdleItems;
    std::list<ItemPtr> mInFlight;

    std::mutex mPendingMutex;
    std::condition_variable mNonePending;
    size_t mPendingCount = 0; // of living tickets
};

} // namespace Importer
