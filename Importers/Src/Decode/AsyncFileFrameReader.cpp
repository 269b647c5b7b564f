#include "AsyncFileFrameReader.h"

#include "AsyncFile.h"
#include "Diagnostics.h"
#include "FrameCache.h"
#include "PixelDescription.h"
#include "SectorRange.h"
#include "SuiteCache.h"

#include <Lumbra/Convert.h>
#include <Ostrel/PixelFormats.h>
#include <zebcore/FileUtils.h>
#include <zebcore/Strings.h>

#include <algorithm>
#include <cstring>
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

// A read of a stretch of the file, in flight or done. Items go back to the idle pool when the last request
// that takes bytes from them has been answered.
struct AsyncFileFrameReader::AsyncItem {
    // The part of the given range that it holds.
    std::span<const uint8_t> Part(uint64_t from, uint64_t end) const
    {
        if (from < start || from - start >= bytes.size()) return {};
        return bytes.subspan(from - start, std::min<uint64_t>(end, start + bytes.size()) - from);
    }

    ItemKey Key() const { return {start, length}; }

    std::unique_ptr<Ticket> ticket; // while it is in use
    uint64_t start = 0;
    size_t length = 0;             // as asked for
    std::span<uint8_t> bytes;      // cut to what arrived when the read completes
    std::shared_ptr<Frame> buffer; // a raw buffer, or the frame of the request that started the read
    std::vector<RequestPtr> waiters;
};

struct AsyncFileFrameReader::Request {
    Request(AsyncFileFrameReader& reader, const ReadParams& readParams)
        : ticket(reader), client(reader.mClient), params(readParams)
    {}

    ~Request()
    {
        if (!isFilled && client) client(params, {}, result);
    }

    uint64_t End() const { return params.fileOffset + params.byteCount; }

    Ticket ticket; // first, so that it goes after the frame
    const Client& client;
    const ReadParams params;
    const std::shared_ptr<Frame> output = std::make_shared<Frame>();
    std::vector<ItemPtr> sources; // in file order
    size_t waitCount = 1;         // its reads in flight, and one more until all of them have been started
    HostResult result = HostResult::BadFile; // what the client hears unless it is filled
    bool isDependent = false;                // it takes the bytes of a read that another request started
    bool isFilled = false;
};

AsyncFileFrameReader::AsyncFileFrameReader() = default;

AsyncFileFrameReader::~AsyncFileFrameReader()
{
    Close();
    if (const auto* memory = CachedSuite<MemoryManagerSuite>()) memory->reserveMemory(mPoolID, 0);
}

HostResult AsyncFileFrameReader::Init(std::u16string path, const BasicSuite* /*basic*/, PoolID poolID,
                                      uint32_t blockSize)
{
    mPath = std::move(path);
    mPoolID = poolID;
    mSectorSize =
        zebcore::utility::FileUtils::GetEfficientDiskBufferSizeFromPath(zebcore::string::UTF16to8(mPath));
    SetBlockSize(blockSize);
    mExecutor = zebcore::threads::CreateSubExecutor(zebcore::threads::CreateIOBoundExecutor(), 1);
    return HostResult::Ok;
}

void AsyncFileFrameReader::SetBlockSize(uint32_t blockSize)
{
    mBlockSize = RoundUp(blockSize, mSectorSize);
}

HostResult AsyncFileFrameReader::Open()
{
    if (mPath.empty() || Quorn::AsyncFileReader::Open(mPath, mFile) != Status::Ok)
        return HostResult::ReadFailed;
    mIsOpen = true;
    return HostResult::Ok;
}

HostResult AsyncFileFrameReader::QueueRead(const ReadParams& params)
{
    if (!mExecutor) return HostResult::BadFile;
    mExecutor->Post([this, request = std::make_shared<Request>(*this, params)]() mutable {
        ReadFrame(std::exchange(request, nullptr));
    });
    return HostResult::Ok;
}

HostResult AsyncFileFrameReader::WaitForPendingReads()
{
    if (!mExecutor) return HostResult::BadFile;
    std::unique_lock lock(mPendingMutex);
    mNonePending.wait(lock, [this] { return mPendingCount == 0; });
    return HostResult::Ok;
}

HostResult AsyncFileFrameReader::Close()
{
    WaitForPendingReads();
    mFile.Close();
    mIsOpen = false;
    return HostResult::Ok;
}

size_t AsyncFileFrameReader::IdleItemCount() const
{
    const std::scoped_lock lock(mMutex);
    return mIdleItems.size();
}

// A request that is given up here never stops waiting, and reports its failure when its last holder goes.
void AsyncFileFrameReader::ReadFrame(const RequestPtr& request)
{
    const HostResult result = mBlockSize != 0 ? ReadBlocks(request) : ReadExactRange(request);
    std::unique_lock lock(mMutex);
    if (result != HostResult::Ok) request->result = result;
    if (result != HostResult::Ok || --request->waitCount != 0) return;
    lock.unlock();
    Deliver(*request);
}

HostResult AsyncFileFrameReader::ReadExactRange(const RequestPtr& request)
{
    constexpr size_t kPixelAlignment = 16;

    const ReadParams& params = request->params;
    const SectorRange range(params.fileOffset, params.byteCount, mSectorSize);
    const bool isAligned = range.lead % kPixelAlignment == 0 ||
                           !PixelDescription::IsPacked(Ost::SDKToKlsPixelFormat(params.format.pixelFormat));
    *request->output =
        Frame::CreateDiskAligned(params.format, params.aspect, mSectorSize, isAligned ? range.lead : 0);
    if (!*request->output) return HostResult::OutOfMemory;
    if (!CanFillFrame(params.byteCount, mRepackMode, *request->output)) return HostResult::BadFile;

    const ItemKey key{range.start, range.length};
    if (JoinRead(key, request)) {
        request->isDependent = true;
        return HostResult::Ok;
    }
    if (!isAligned || !IsStoredAsFrame(params.byteCount, mRepackMode, *request->output))
        return ReadIntoRawBuffer(key, request);

    const std::span sectors(request->output->Bytes().data() - range.lead, range.length);
    return StartRead(GetAsyncItem(range.start, sectors, request->output), request);
}

// Unlike the exact ranges, a request may take any number of blocks: a sample of a block or more is read and
// delivered like any other.
HostResult AsyncFileFrameReader::ReadBlocks(const RequestPtr& request)
{
    const ReadParams& params = request->params;
    *request->output = Frame::Create(params.format, params.aspect);
    if (!*request->output) return HostResult::OutOfMemory;
    if (mRepackMode == RepackMode::Copy && request->output->RowBytes() == 0 &&
        request->output->Bytes().size() != params.byteCount)
        return kNoRowStride;
    if (!CanFillFrame(params.byteCount, mRepackMode, *request->output)) return HostResult::BadFile;

    // A block is cached before it leaves the reads in flight, so looking in this order never misses it.
    const uint64_t firstBlock = params.fileOffset - params.fileOffset % mBlockSize;
    for (uint64_t start = firstBlock; start < request->End(); start += mBlockSize) {
        const ItemKey key{start, mBlockSize};
        if (JoinRead(key, request) || UseCachedBlock(start, *request)) continue;
        if (const HostResult result = ReadIntoRawBuffer(key, request); result != HostResult::Ok)
            return result;
    }
    return HostResult::Ok;
}

bool AsyncFileFrameReader::JoinRead(const ItemKey& key, const RequestPtr& request)
{
    const std::scoped_lock lock(mMutex);
    const auto found = std::ranges::find(mInFlight, key, &AsyncItem::Key);
    if (found == mInFlight.end()) return false;
    request->sources.push_back(*found);
    (*found)->waiters.push_back(request);
    ++request->waitCount;
    return true;
}

// The last block of a file is short, and the file may grow after it was read. A cached block therefore
// ends with a count of the bytes that arrived, as nothing else in the cache tells it.
constexpr size_t kBlockTrailerBytes = sizeof(uint64_t);

bool AsyncFileFrameReader::UseCachedBlock(uint64_t start, Request& request)
{
    Frame block = FrameCache::FindRaw(mPoolID, start / mBlockSize, size_t{mBlockSize} + kBlockTrailerBytes);
    std::span<uint8_t> bytes = block.Bytes();
    if (bytes.size() < size_t{mBlockSize} + kBlockTrailerBytes) return false;
    uint64_t arrived = 0;
    std::memcpy(&arrived, bytes.data() + mBlockSize, sizeof arrived);
    bytes = bytes.first(std::min<uint64_t>(arrived, mBlockSize));
    if (bytes.size() < std::min<uint64_t>(mBlockSize, request.End() - start)) return false;
    request.sources.push_back(GetAsyncItem(start, bytes, std::make_shared<Frame>(std::move(block))));
    return true;
}

HostResult AsyncFileFrameReader::ReadIntoRawBuffer(const ItemKey& key, const RequestPtr& request)
{
    const auto [start, length] = key;
    const size_t trailer = mBlockSize != 0 ? kBlockTrailerBytes : 0;
    Frame buffer = Frame::CreateRaw(length + trailer, mSectorSize);
    if (!buffer) return HostResult::OutOfMemory;
    const std::span<uint8_t> bytes = buffer.Bytes().first(length);
    return StartRead(GetAsyncItem(start, bytes, std::make_shared<Frame>(std::move(buffer))), request);
}

AsyncFileFrameReader::ItemPtr AsyncFileFrameReader::GetAsyncItem(uint64_t start, std::span<uint8_t> bytes,
                                                                 std::shared_ptr<Frame> buffer)
{
    std::unique_ptr<AsyncItem> item;
    {
        const std::scoped_lock lock(mMutex);
        if (!mIdleItems.empty()) {
            item = std::move(mIdleItems.back());
            mIdleItems.pop_back();
        }
    }
    if (!item) item = std::make_unique<AsyncItem>();
    item->ticket = std::make_unique<Ticket>(*this);
    item->start = start;
    item->length = bytes.size();
    item->bytes = bytes;
    item->buffer = std::move(buffer);
    return {item.release(), [this](AsyncItem* used) { Recycle(used); }};
}

// The ticket goes last: once it has, the reader may be gone.
void AsyncFileFrameReader::Recycle(AsyncItem* item)
{
    const std::unique_ptr<Ticket> ticket = std::move(item->ticket);
    item->buffer.reset();
    item->bytes = {};
    item->waiters.clear();
    const std::scoped_lock lock(mMutex);
    mIdleItems.emplace_back(item);
}

HostResult AsyncFileFrameReader::StartRead(const ItemPtr& item, const RequestPtr& request)
{
    const ItemKey key = item->Key();
    {
        const std::scoped_lock lock(mMutex);
        mInFlight.push_back(item);
    }

    // Whatever keeps the read from being queued, it must end like one that failed.
    Status status = Status::Failed;
    try {
        JoinRead(key, request);
        status = QueueReadOnce(mFile, item->start, item->bytes,
                               std::bind_front(&AsyncFileFrameReader::OnReadComplete, this, key));
    } catch (const std::exception& exception) {
        zebcore::logging::LogException(exception, "AsyncFileFrameReader");
    }
    if (status == Status::Ok) return HostResult::Ok;
    OnReadComplete(key, {status, 0});
    return HostResult::CreationFailed;
}

void AsyncFileFrameReader::OnReadComplete(ItemKey key, const Quorn::Transfer& transfer)
{
    std::unique_lock lock(mMutex);
    // A completion that comes a second time, as a host may send for a read it refused, finds nothing.
    const auto found = std::ranges::find(mInFlight, key, &AsyncItem::Key);
    const ItemPtr item = found != mInFlight.end() ? *found : nullptr;
    lock.unlock();
    if (!item) return;

    const bool isRead = transfer.status == Status::Ok;
    item->bytes = item->bytes.first(isRead ? transfer.byteCount : 0);
    if (mBlockSize != 0) CacheBlock(*item);
    NotifyDependents(key, *item, isRead);
}

// Takes the read out of flight and delivers the requests that waited for nothing else.
void AsyncFileFrameReader::NotifyDependents(const ItemKey& key, AsyncItem& item, bool isRead)
{
    std::vector<RequestPtr>
        waiters; // let go of only after the lock, since a failed request reports as it goes
    std::unique_lock lock(mMutex);
    mInFlight.erase(std::ranges::find(mInFlight, key, &AsyncItem::Key));
    waiters.swap(item.waiters);
    std::vector<RequestPtr> ready;
    for (const RequestPtr& waiter : waiters) {
        if (!isRead) waiter->result = HostResult::ReadFailed;
        if (--waiter->waitCount == 0) ready.push_back(waiter);
    }
    lock.unlock();
    for (const RequestPtr& request : ready)
        Deliver(*request);
}

void AsyncFileFrameReader::CacheBlock(const AsyncItem& block) const
{
    if (block.bytes.empty()) return;
    const uint64_t arrived = block.bytes.size();
    std::memcpy(block.buffer->Bytes().data() + mBlockSize, &arrived, sizeof arrived);
    FrameCache::AddRaw(mPoolID, static_cast<uint32_t>(block.start / mBlockSize), *block.buffer);
}

void AsyncFileFrameReader::Deliver(Request& request) const
{
    std::optional<CrashContext> context;
    if (request.isDependent && mBlockSize == 0) {
        context.emplace(
            zebcore::debug::SourceSite{"AsyncFileFrameReader", __LINE__,
                                       "Importer::AsyncFileFrameReader::NotifyDependent"},
            [&request] { return Concatenate("inDepdendent->mFrameSize=", request.params.byteCount); });
    }
    request.isFilled = Fill(request);
    if (request.isFilled) mClient(request.params, *request.output, HostResult::Ok);
}

bool AsyncFileFrameReader::Fill(const Request& request) const
{
    const ReadParams& params = request.params;
    const RepackMode mode = mRepackMode;
    const AsyncItem& first = *request.sources.front();
    const auto firstPart = first.Part(params.fileOffset, request.End());
    if (firstPart.size() == params.byteCount)
        return first.buffer == request.output || RepackOutputBuffer(firstPart, mode, *request.output);
    if (request.sources.size() == 1) return false;

    const bool isFrame = IsStoredAsFrame(params.byteCount, mode, *request.output);
    const Frame staging = isFrame ? Frame{} : Frame::CreateRaw(params.byteCount, mSectorSize);
    const std::span<uint8_t> sample = (isFrame ? *request.output : staging).Bytes();
    size_t gathered = 0;
    for (const ItemPtr& source : request.sources)
        gathered += Lmb_CopyMemory(source->Part(params.fileOffset + gathered, request.End()),
                                   sample.subspan(gathered));
    return gathered == params.byteCount && (isFrame || RepackOutputBuffer(sample, mode, *request.output));
}

} // namespace Importer
