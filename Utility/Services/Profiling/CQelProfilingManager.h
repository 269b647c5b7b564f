// Gathers timing records from any thread and writes them, in order and unchanged, to "<base name>.intervals".
//
// Producers only copy into memory. The manager's thread, once started, writes when 10 MiB have piled up,
// when the Pause key is on, or when it is triggered or asked to stop, and ends when it finds nothing left.
// The destructor writes the rest.
#pragma once

#include "CQelCompactArray.h"
#include "CQelFile.h"
#include "CQelIndex.h"
#include "CQelSparseArray.h"
#include "CQelThread.h"

#include <deque>

// A place in instrumented code. What the values mean is up to that code.
struct CQelCodeLocation {
    uint32_t id; // unique in the process
    uint64_t first;
    uint64_t second;
    uint32_t third;
};

class CQelProfilingManager final : public CQelThread {
public:
    CQelProfilingManager() : CQelThread("Profiler") {}
    ~CQelProfilingManager() override;

    // Counts until the file is first written.
    void SetBaseName(const CQelString& baseName);

    // A record is 28 bytes and as many 12-byte entries as its second byte says. Waits while 10 MiB are
    // queued, and answers the bytes queued. With `beep`, the manager beeps when it is destroyed.
    uint32_t Submit(const uint8_t* record, bool beep = false);

    // Names the calling thread "<name> (1)", the next of that name "<name> (2)", and so on.
    void RegisterThread(const char* name);
    // Of the calling thread. One that never registered passes for the first that did.
    int32_t GetThreadIndex();
    const char* GetThreadName();

    const CQelCodeLocation* RegisterCodeLocation(uint64_t first, uint64_t second, uint32_t third);

    // The global settings call this as they start. There is nothing to prepare for them.
    void Touch() {}

private:
    using SDataBlock = std::vector<uint8_t>;

    void Run() override;
    void Enqueue(std::span<const uint8_t> record);
    bool WriteOldestBlock();

    CQelMutex mLocationLock;
    CQelDeletingList<CQelCodeLocation> mCodeLocations;

    CQelMutex mThreadLock;
    CQelSparseArray<uint32_t> mIndexOfThread;
    CQelDeletingCompactArray<CQelString> mThreadNames;
    CQelDeletingIndex<uint32_t, QelCase::Sensitive> mThreadsOfName;

    CQelMutex mDataLock;
    CQelString mBaseName;
    std::deque<SDataBlock> mBlocks; // oldest first; the last is being filled
    std::atomic<uint32_t> mQueuedBytes = 0;

    CQelFile mFile; // the writer's alone
    std::atomic<bool> mBeepAtEnd = false;
};

// The process-wide manager, built as the module loads. Null once its destruction has begun.
CQelProfilingManager* GetProfilingManager();
const char* GetProfilerThreadName();
