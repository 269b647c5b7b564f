// A lock for many readers or one writer. A thread may hold it for reading several times over, and may ask
// to write while it reads; two readers that both ask wait until one of them times out.
#pragma once

#include "CQelMutex.h"
#include "CQelSparseArray.h"

class CQelReadWriteMutex {
public:
    bool LockRead(uint32_t timeoutMs = kQelNoTimeLimit);
    void UnlockRead();
    bool LockWrite(uint32_t timeoutMs = kQelNoTimeLimit);
    void UnlockWrite() { mWriterMutex.Unlock(); }

private:
    bool HasOtherReaders();

    CQelMutex mWriterMutex; // held by a writer throughout, and by a reader while it registers; taken first
    CQelMutex mStateMutex;
    CQelSparseArray<uint64_t> mReadCountOfThread;
};
