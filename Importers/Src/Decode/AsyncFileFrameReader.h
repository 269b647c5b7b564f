// Reads uncompressed and DV samples into host frames without blocking the caller.
//
// With a block size, the file is read in whole blocks that neighbouring frames share, and the blocks stay in
// the host's frame cache. Without one, each sample is read by itself, straight into its frame where its place
// in the file allows. Either way, bytes that are already being read are not asked for again.
#pragma once

#include "SampleRepacking.h"

#include <Quorn/File.h>
#include <zebcore/Threads.h>

#include <map>

namespace Importer {

class AsyncFileFrameReader {
public:
    struct ReadParams {
        uint64_t fileOffset = 0;
        uint32_t byteCount = 0;
        int32_t frame = 0;
        int64_t frameTime = 0;
        FrameFormat format;
        Frame::Aspect aspect;
    };

    // Called once for every queued request, on any thread; the frame is empty when it couldn't be filled.
    // Must not throw.
    using Client = std::function<void(const ReadParams&, const Frame&)>;

    struct Settings {
        std::u16string path;
        PoolID poolID = 0;
        uint32_t blockSize = 0; // rounded up to whole sectors
        RepackMode repackMode = RepackMode::Copy;
        Client client;
    };

    explicit AsyncFileFrameReader(Settings settings);
    ~AsyncFileFrameReader();

    HostResult Open();
    void QueueRead(const ReadParams& params);
    void WaitForPendingReads();
    // Waits like WaitForPendingReads. Requests queued afterwards fail.
    void Close();

private:
    class Ticket;
    struct Request;
    struct Extent;
    using RequestPtr = std::shared_ptr<Request>;
    using ExtentPtr = std::shared_ptr<Extent>;
    using ExtentKey = std::pair<uint64_t, size_t>; // file offset and length

    void ReadFrame(const RequestPtr& request);
    bool ReadExactRange(const RequestPtr& request);
    bool ReadBlocks(const RequestPtr& request);
    bool JoinRead(const ExtentKey& key, const RequestPtr& request);
    bool UseCachedBlock(uint64_t start, Request& request);
    bool ReadIntoRawBuffer(const ExtentKey& key, const RequestPtr& request);
    void StartRead(const ExtentPtr& extent, const RequestPtr& request);
    void OnReadComplete(ExtentKey key, const Quorn::Transfer& transfer);
    void NotifyDependents(const ExtentKey& key, Extent& extent);
    void CacheBlock(const Extent& block) const;
    void Deliver(Request& request) const;
    bool Fill(const Request& request) const;

    const Settings mSettings;
    const uint32_t mSectorSize;
    const uint32_t mBlockSize;
    const zebcore::threads::ExecutorPtr mExecutor;
    Quorn::AsyncFileReader mFile;

    std::mutex mMutex; // guards the reads in flight, their waiters, and what each request still waits for
    std::map<ExtentKey, ExtentPtr> mInFlight;

    std::mutex mPendingMutex;
    std::condition_variable mNonePending;
    size_t mPendingCount = 0; // of living tickets
};

} // namespace Importer
