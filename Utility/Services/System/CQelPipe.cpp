#include "CQelPipe.h"

#include <array>

namespace {

constexpr size_t kPipeReadSize = 256;

} // namespace

CQelPipe::CQelPipe(Windows::PipeEnd readEnd, Windows::PipeEnd writeEnd, bool start)
    : CQelThread("Pipe"), mReadEnd(std::move(readEnd)), mWriteEnd(std::move(writeEnd))
{
    if (start && mReadEnd) Start();
}

CQelPipe::~CQelPipe()
{
    // The thread may be waiting for a process that will never write again.
    mReadEnd.CancelReading();
    StopAndWait();
}

std::unique_ptr<CQelPipe> CQelPipe::CreateForStandardHandles(bool start)
{
    return std::make_unique<CQelPipe>(Windows::PipeEnd::StandardInput(), Windows::PipeEnd::StandardOutput(),
                                      start);
}

bool CQelPipe::Write(const void* data, uint64_t count)
{
    if (!mWriteEnd) return false;
    const bool written = mWriteEnd.Write(data, count);
    if (!written) mOpen = false;
    return written;
}

CQelThreadSafeByteFifo* CQelPipe::GetFifo()
{
    if (!mReadEnd) return nullptr;
    if (mOpen) Start();
    return &mFifo;
}

void CQelPipe::Run()
{
    std::array<uint8_t, kPipeReadSize> bytes;
    while (mOpen && !IsStopRequested() && !IsTriggered()) {
        const std::optional<size_t> count = mReadEnd.Read(bytes.data(), bytes.size());
        const CQelMutexLock lock(mFifo.GetLock());
        if (!count || !mFifo.Append(bytes.data(), static_cast<uint32_t>(*count))) mOpen = false;
    }
}
