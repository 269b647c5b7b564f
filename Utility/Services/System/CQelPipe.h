// A two-way connection to another process. A thread gathers whatever arrives into a queue, from which the
// owner takes it at its own pace; writes go out directly.
#pragma once

#include "CQelThread.h"
#include "CQelThreadSafeByteFifo.h"

#include <Windows/Processes.h>

class CQelPipe final : public CQelThread {
public:
    // Either end may be empty. Without `start`, reading begins at the first GetFifo.
    CQelPipe(Windows::PipeEnd readEnd, Windows::PipeEnd writeEnd, bool start);
    ~CQelPipe() override;

    // The child's side: over this process's standard input and output, which it leaves open.
    static std::unique_ptr<CQelPipe> CreateForStandardHandles(bool start);

    // True when every byte was written.
    bool Write(const void* data, uint64_t count);
    // Null when there is nothing to read from.
    CQelThreadSafeByteFifo* GetFifo();
    // False once a read or a write has failed, as when the other side has closed. The queue keeps its bytes.
    bool IsOpen() const { return mOpen; }

private:
    void Run() override;

    Windows::PipeEnd mReadEnd;
    Windows::PipeEnd mWriteEnd;
    std::atomic<bool> mOpen = true;
    CQelThreadSafeByteFifo mFifo;
};
