#include "CQelProfilingManager.h"

#include <Windows/Shell.h>

namespace {

constexpr size_t kRecordHeadSize = 28;
constexpr size_t kRecordEntrySize = 12;
constexpr size_t kEntryCountOffset = 1;
constexpr size_t kDataBlockSize = 64 * 1024;
constexpr uint32_t kMostQueuedBytes = 10 * 1024 * 1024;
constexpr uint32_t kWriterPollMs = 1;

std::atomic<uint32_t> gNextCodeLocationId = 0;
std::atomic<bool> gProfilingManagerAlive = false;

struct ProcessWideManager {
    ProcessWideManager() { gProfilingManagerAlive = true; }
    ~ProcessWideManager() { gProfilingManagerAlive = false; }

    CQelProfilingManager manager;
};

[[maybe_unused]] const CQelProfilingManager* const gManagerBuiltAtLoad = GetProfilingManager();

} // namespace

CQelProfilingManager* GetProfilingManager()
{
    static ProcessWideManager instance;
    return gProfilingManagerAlive ? &instance.manager : nullptr;
}

const char* GetProfilerThreadName()
{
    CQelProfilingManager* manager = GetProfilingManager();
    return manager ? manager->GetThreadName() : "";
}

CQelProfilingManager::~CQelProfilingManager()
{
    StopAndWait();
    while (WriteOldestBlock()) {
    }
    if (mBeepAtEnd) Windows::Beep();
}

void CQelProfilingManager::SetBaseName(const CQelString& baseName)
{
    const CQelMutexLock lock(mDataLock);
    mBaseName = baseName;
}

uint32_t CQelProfilingManager::Submit(const uint8_t* record, bool beep)
{
    if (beep) mBeepAtEnd = true;
    Enqueue({record, kRecordHeadSize + kRecordEntrySize * record[kEntryCountOffset]});

    // The writer may never have been started, or be just ending. If it can't be, waiting would be in vain.
    while (mQueuedBytes >= kMostQueuedBytes && Start())
        Windows::SleepFor(0);
    return mQueuedBytes;
}

void CQelProfilingManager::Enqueue(std::span<const uint8_t> record)
{
    const CQelMutexLock lock(mDataLock);
    if (mBlocks.empty() || mBlocks.back().size() + record.size() > kDataBlockSize)
        mBlocks.emplace_back().reserve(kDataBlockSize);
    mBlocks.back().insert(mBlocks.back().end(), record.begin(), record.end());
    mQueuedBytes += static_cast<uint32_t>(record.size());
}

void CQelProfilingManager::Run()
{
    do {
        while (mQueuedBytes < kMostQueuedBytes && !IsStopRequested() && !IsTriggered() &&
               !Windows::IsPauseKeyActive())
            Windows::SleepFor(kWriterPollMs);
    } while (WriteOldestBlock());
}

// False when there was none. A block that can't be written is dropped, so that producers never stall on it.
bool CQelProfilingManager::WriteOldestBlock()
{
    SDataBlock block;
    CQelString path;
    {
        const CQelMutexLock lock(mDataLock);
        if (mBlocks.empty()) return false;
        block = std::move(mBlocks.front());
        mBlocks.pop_front();
        mQueuedBytes -= static_cast<uint32_t>(block.size());
        path = mBaseName + ".intervals";
    }
    if (mFile.IsOpen() || mFile.Open(path, CQelFile::Access::ReadWrite, CQelFile::Disposition::Create))
        mFile.Write(block.data(), block.size());
    return true;
}

void CQelProfilingManager::RegisterThread(const char* name)
{
    const CQelMutexLock lock(mThreadLock);
    if (!mThreadsOfName.FindKey(name)) mThreadsOfName.Insert(name, std::make_unique<uint32_t>(0));
    const uint32_t ordinal = ++*mThreadsOfName.FindKey(name);
    mIndexOfThread.Set(GetCurrentThreadIdValue(), mThreadNames.GetCount());
    mThreadNames.Add(std::make_unique<CQelString>(CQelString::Formatted("%s (%u)", name, ordinal)));
}

int32_t CQelProfilingManager::GetThreadIndex()
{
    const CQelMutexLock lock(mThreadLock);
    return static_cast<int32_t>(mIndexOfThread.Get(GetCurrentThreadIdValue()));
}

const char* CQelProfilingManager::GetThreadName()
{
    const CQelMutexLock lock(mThreadLock);
    return mThreadNames.IsEmpty() ? "" : mThreadNames[GetThreadIndex()]->GetText();
}

const CQelCodeLocation* CQelProfilingManager::RegisterCodeLocation(uint64_t first, uint64_t second,
                                                                   uint32_t third)
{
    const CQelMutexLock lock(mLocationLock);
    const CQelCodeLocation location{gNextCodeLocationId++, first, second, third};
    return mCodeLocations.AddTail(std::make_unique<CQelCodeLocation>(location))->get();
}
