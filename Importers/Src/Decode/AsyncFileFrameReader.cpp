#include "AsyncFileFrameReader.h"

#include "Diagnostics.h"
#include "FrameCache.h"
#include "SectorRange.h"
#include "SuiteCache.h"

#include <Lumbra/Convert.h>
#include <Ostrel/PixelFormats.h>
#include <zebcore/FileUtils.h>

#include <utility>

namespace Importer {

// Keeps WaitForPendingReads waiting. Since it is held by the work itself, no way of failing can leave a count
// behind.
class AsyncFileFrameReader::Ticket {
public:
    explicit Ticket(AsyncFileFrameReader& reader) : mReader(reader)
    {
        const std::scoped_lock lock(mReader.mPendingMutex);
        ++mReader.mPendingCount;
    }

    ~Ticket()
    {
        const std::scoped_lock lock(mReader.mPendingMutex);
        if (--mReader.mPendingCount == 0) mReader.mNonePending.notify_all();
    }

    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

private:
    AsyncFileFrameReader& mReader;
};

// A stretch of the file in memory, or on its way there.
struct AsyncFileFrameReader::Extent {
    Extent(AsyncFileFrameReader& reader, uint64_t fileOffset, std::span<uint8_t> memory,
           std::shared_ptr<Frame> owner)
        : ticket(reader), start(fileOffset), bytes(memory), buffer(std::move(owner))
    {}

    // The part of the given range that it holds.
    std::span<const uint8_t> Part(uint64_t from, uint64_t end) const
    {
        if (from < start || from - start >= bytes.size()) return {};
        return bytes.subspan(from - start, std::min<uint64_t>(end, start + bytes.size()) - from);
    }

    Ticket ticket; // first, so that it goes after the buffer
    uint64_t start;
    std::span<uint8_t> bytes;      // cut to what arrived when the read completes
    std::shared_ptr<Frame> buffer; // a raw buffer, or the frame of the request that started the read
    std::vector<RequestPtr> waiters;
};

struct AsyncFileFrameReader::Request {
    Request(AsyncFileFrameReader& reader, const ReadParams& readParams)
        : ticket(reader), client(reader.mSettings.client), params(readParams)
    {}

    ~Request()
    {
        if (!isFilled) client(params, {});
    }

    uint64_t End() const { return params.fileOffset + params.byteCount; }

    Ticket ticket; // first, so that it goes after the frame
    const Client& client;
    const ReadParams params;
    const std::shared_ptr<Frame> output = std::make_shared<Frame>();
    std::vector<ExtentPtr> sources; // in file order
    size_t waitCount = 1;           // its reads in flight, and one more until all of them have been started
    bool isFilled = false;
};

AsyncFileFrameReader::AsyncFileFrameReader(Settings settings)
    : mSettings(std::move(settings)),
      mSectorSize(zebcore::utility::FileUtils::GetEfficientDiskBufferSizeFromPath(mSettings.path)),
      mBlockSize(RoundUp(mSettings.blockSize, mSectorSize)),
      mExecutor(zebcore::threads::CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), 1))
{}

AsyncFileFrameReader::~AsyncFileFrameReader()
{
    Close();
    if (const auto* memory = CachedSuite<MemoryManagerSuite>()) memory->reserveMemory(mSettings.poolID, 0);
}

HostResult AsyncFileFrameReader::Open()
{
    return mFile.Open(mSettings.path) == Status::Ok ? HostResult::Ok : HostResult::ReadFailed;
}

void AsyncFileFrameReader::QueueRead(const ReadParams& params)
{
    mExecutor->Post([this, request = std::make_shared<Request>(*this, params)]() mutable {
        ReadFrame(std::exchange(request, nullptr));
    });
}

void AsyncFileFrameReader::WaitForPendingReads()
{
    std::unique_lock lock(mPendingMutex);
    mNonePending.wait(lock, [this] { return mPendingCount == 0; });
}

void AsyncFileFrameReader::Close()
{
    WaitForPendingReads();
    mFile.Close();
}

// A request that is given up here never stops waiting, and reports its failure when its last holder goes.
void AsyncFileFrameReader::ReadFrame(const RequestPtr& request)
{
    if (!(mBlockSize != 0 ? ReadBlocks(request) : ReadExactRange(request))) return;

    std::unique_lock lock(mMutex);
    if (--request->waitCount != 0) return;
    lock.unlock();
    Deliver(*request);
}

bool AsyncFileFrameReader::ReadExactRange(const RequestPtr& request)
{
    constexpr size_t kPixelAlignment = 16;

    const ReadParams& params = request->params;
    const SectorRange range(params.fileOffset, params.byteCount, mSectorSize);
    const bool isAligned =
        range.lead % kPixelAlignment == 0 || !Ost::SDKToKlsPixelFormat(params.format.pixelFormat).IsPacked();
    *request->output =
        Frame::CreateDiskAligned(params.format, params.aspect, mSectorSize, isAligned ? range.lead : 0);
    if (!CanFillFrame(params.byteCount, mSettings.repackMode, *request->output)) return false;

    const ExtentKey key{range.start, range.length};
    if (JoinRead(key, request)) return true;
    if (!isAligned || !IsStoredAsFrame(params.byteCount, mSettings.repackMode, *request->output))
        return ReadIntoRawBuffer(key, request);

    const std::span sectors(request->output->Bytes().data() - range.lead, range.length);
    StartRead(std::make_shared<Extent>(*this, range.start, sectors, request->output), request);
    return true;
}

bool AsyncFileFrameReader::ReadBlocks(const RequestPtr& request)
{
    const ReadParams& params = request->params;
    *request->output = Frame::Create(params.format, params.aspect);
    if (!CanFillFrame(params.byteCount, mSettings.repackMode, *request->output)) return false;

    // A block is cached before it leaves the reads in flight, so looking in this order never misses it.
    const uint64_t firstBlock = params.fileOffset - params.fileOffset % mBlockSize;
    for (uint64_t start = firstBlock; start < request->End(); start += mBlockSize) {
        const ExtentKey key{start, mBlockSize};
        if (!JoinRead(key, request) && !UseCachedBlock(start, *request) && !ReadIntoRawBuffer(key, request))
            return false;
    }
    return true;
}

bool AsyncFileFrameReader::JoinRead(const ExtentKey& key, const RequestPtr& request)
{
    const std::scoped_lock lock(mMutex);
    const auto found = mInFlight.find(key);
    if (found == mInFlight.end()) return false;
    request->sources.push_back(found->second);
    found->second->waiters.push_back(request);
    ++request->waitCount;
    return true;
}

// The last block of a file is short, and the file may have grown since it was read.
bool AsyncFileFrameReader::UseCachedBlock(uint64_t start, Request& request)
{
    Frame block = FrameCache::FindRaw(mSettings.poolID, start / mBlockSize);
    const std::span<uint8_t> bytes = block.Bytes(BufferAccess::Read);
    if (bytes.size() < std::min<uint64_t>(mBlockSize, request.End() - start)) return false;
    request.sources.push_back(
        std::make_shared<Extent>(*this, start, bytes, std::make_shared<Frame>(std::move(block))));
    return true;
}

bool AsyncFileFrameReader::ReadIntoRawBuffer(const ExtentKey& key, const RequestPtr& request)
{
    const auto [start, length] = key;
    Frame buffer = Frame::CreateRaw(length, mSectorSize);
    if (!buffer) return false;
    const std::span<uint8_t> bytes = buffer.Bytes().first(length);
    StartRead(std::make_shared<Extent>(*this, start, bytes, std::make_shared<Frame>(std::move(buffer))),
              request);
    return true;
}

void AsyncFileFrameReader::StartRead(const ExtentPtr& extent, const RequestPtr& request)
{
    const ExtentKey key{extent->start, extent->bytes.size()};
    {
        const std::scoped_lock lock(mMutex);
        mInFlight.emplace(key, extent);
    }

    // Whatever keeps the read from being queued, it must end like one that failed.
    Status status = Status::Failed;
    try {
        JoinRead(key, request);
        status = mFile.QueueReadRequest(extent->start, extent->bytes,
                                        std::bind_front(&AsyncFileFrameReader::OnReadComplete, this, key));
    } catch (const std::exception& exception) {
        zebcore::logging::LogException(exception, "AsyncFileFrameReader");
    }
    if (status != Status::Ok) OnReadComplete(key, {status, 0});
}

void AsyncFileFrameReader::OnReadComplete(ExtentKey key, const Quorn::Transfer& transfer)
{
    std::unique_lock lock(mMutex);
    const ExtentPtr extent = mInFlight.at(key);
    lock.unlock();

    extent->bytes = extent->bytes.first(transfer.status == Status::Ok ? transfer.byteCount : 0);
    if (mBlockSize != 0) CacheBlock(*extent);
    NotifyDependents(key, *extent);
}

// Takes the read out of flight and delivers the requests that waited for nothing else.
void AsyncFileFrameReader::NotifyDependents(const ExtentKey& key, Extent& extent)
{
    std::vector<RequestPtr>
        waiters; // let go of only after the lock, since a failed request reports as it goes
    std::unique_lock lock(mMutex);
    mInFlight.erase(key);
    waiters.swap(extent.waiters);
    std::vector<RequestPtr> ready;
    for (const RequestPtr& waiter : waiters) {
        if (--waiter->waitCount == 0) ready.push_back(waiter);
    }
    lock.unlock();
    for (const RequestPtr& request : ready)
        Deliver(*request);
}

// A cached buffer's size is all that tells how much of its block there is, so a short one is copied.
void AsyncFileFrameReader::CacheBlock(const Extent& block) const
{
    if (block.bytes.empty()) return;
    const auto index = static_cast<uint32_t>(block.start / mBlockSize);
    if (block.bytes.size() == mBlockSize) {
        FrameCache::AddRaw(mSettings.poolID, index, *block.buffer);
    } else if (const Frame shortBlock = Frame::CreateRaw(block.bytes.size(), mSectorSize)) {
        Lmb_CopyMemory(block.bytes, shortBlock.Bytes());
        FrameCache::AddRaw(mSettings.poolID, index, shortBlock);
    }
}

void AsyncFileFrameReader::Deliver(Request& request) const
{
    const zebcore::debug::CrashContext context(
        {"AsyncFileFrameReader", __LINE__, "Importer::AsyncFileFrameReader::NotifyDependent"},
        [&request] { return Concatenate("inDepdendent->mFrameSize=", request.params.byteCount); });
    request.isFilled = Fill(request);
    if (request.isFilled) mSettings.client(request.params, *request.output);
}

bool AsyncFileFrameReader::Fill(const Request& request) const
{
    const ReadParams& params = request.params;
    const RepackMode mode = mSettings.repackMode;
    const Extent& first = *request.sources.front();
    const auto firstPart = first.Part(params.fileOffset, request.End());
    if (firstPart.size() == params.byteCount)
        return first.buffer == request.output || RepackOutputBuffer(firstPart, mode, *request.output);
    if (request.sources.size() == 1) return false;

    const bool isFrame = IsStoredAsFrame(params.byteCount, mode, *request.output);
    const Frame staging = isFrame ? Frame{} : Frame::CreateRaw(params.byteCount, mSectorSize);
    const std::span<uint8_t> sample = (isFrame ? *request.output : staging).Bytes();
    size_t gathered = 0;
    for (const ExtentPtr& source : request.sources)
        gathered += Lmb_CopyMemory(source->Part(params.fileOffset + gathered, request.End()),
                                   sample.subspan(gathered));
    return gathered == params.byteCount && (isFrame || RepackOutputBuffer(sample, mode, *request.output));
}

} // namespace Importer
