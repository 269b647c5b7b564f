/*
 * The bytes live in one block, either owned or the caller's, and the data starts mDataOffset into
 * it; Reserve and SetDataOffset keep offset and size within the capacity. Write grows an owned
 * block in whole mebibytes. LoadFile reserves, aligns and then reads, so that an unbuffered file
 * can fill the block directly, and ends by moving the start of the data to the byte asked for.
 */
#include "CQelHeapBuffer.h"

#include "CQelFile.h"
#include "QelRounding.h"

#include <cstring>

namespace Tessel {
namespace {

constexpr uint64_t kBufferGrowthStep = 1024 * 1024;
// No machine has this much, and a few such lengths can be added without wrapping.
constexpr uint64_t kLongestLoad = uint64_t{1} << 60;

} // namespace

CQelHeapBuffer::CQelHeapBuffer(uint64_t capacity) : mOwnsBlock(true)
{
    AddClassId<CQelHeapBuffer>();
    Reserve(capacity, false);
}

CQelHeapBuffer::CQelHeapBuffer(uint8_t* memory, uint64_t capacity, uint64_t size)
    : mOwnsBlock(false), mBlock(memory), mCapacity(capacity), mSize(std::min(size, capacity))
{
    AddClassId<CQelHeapBuffer>();
}

uint64_t CQelHeapBuffer::Write(const void* data, uint64_t count)
{
    // Seek and Write keep mPosition within kLargestSize, so the subtraction can't wrap.
    if (count == 0 || count > kLargestSize - mPosition) return 0;
    const uint64_t end = mPosition + count;
    const uint64_t needed = mDataOffset + end;
    if (needed > mCapacity && !Reserve(QelRoundUp(needed, kBufferGrowthStep), true)) return 0;

    if (mPosition > mSize) std::memset(GetData() + mSize, 0, mPosition - mSize);
    std::memcpy(GetData() + mPosition, data, count);
    mPosition = end;
    mSize = std::max(mSize, end);
    return count;
}

uint64_t CQelHeapBuffer::Seek(uint64_t offset, QelSeekOrigin origin)
{
    mPosition = std::min(GetSeekTarget(offset, origin), kLargestSize);
    return mPosition;
}

bool CQelHeapBuffer::Reserve(uint64_t capacity, bool keepContent)
{
    if (!mOwnsBlock || !AlignedRealloc(mOwnedBlock, capacity, keepContent ? mCapacity : 0)) return false;
    mBlock = mOwnedBlock.get();
    mCapacity = capacity;
    if (!keepContent) mSize = 0;
    // A smaller block may end before the old offset or size, so both are clamped again.
    SetDataOffset(mDataOffset);
    return true;
}

void CQelHeapBuffer::AlignData(uint32_t alignment)
{
    SetDataOffset(QelPaddingTo(reinterpret_cast<uintptr_t>(mBlock), alignment));
}

void CQelHeapBuffer::AlignDataToSector(const CQelFile& file)
{
    AlignData(file.IsUnbuffered() ? file.GetSectorSize() : 1);
}

void CQelHeapBuffer::SetDataOffset(uint64_t offset)
{
    mDataOffset = std::min(offset, mCapacity);
    mSize = std::min(mSize, mCapacity - mDataOffset);
}

bool CQelHeapBuffer::LoadFile(CQelFile& file, uint64_t offset, uint64_t count, uint64_t extra, uint64_t cap)
{
    if (count == kWholeFile) count = file.GetSize();
    if (count > cap || std::max(count, extra) > kLongestLoad) return false;

    // An unbuffered read starts and ends on a sector, in the file and in memory.
    const bool bySectors = file.IsUnbuffered();
    // With 512-byte sectors, offset 1000 and count 100, lead is 488: reading starts at 512 and
    // asks for 1024 bytes, which is 588 rounded up.
    const uint64_t lead = bySectors ? offset % file.GetSectorSize() : 0;
    // One sector is for aligning the start, the other for rounding up the end.
    const uint64_t slack = bySectors ? 2 * uint64_t{file.GetSectorSize()} : mDataOffset;
    if (file.Seek(offset - lead, QelSeekOrigin::Start) != offset - lead) return false;
    if (!Reserve(slack + lead + count + extra, false)) return false;
    if (bySectors) AlignDataToSector(file);

    // The end of the file may cut the last sector short, so only the bytes asked for must arrive.
    if (file.Read(GetData(), file.RoundUpToSector(lead + count)) < lead + count) return false;
    mDataOffset += lead;
    mSize = count;
    return true;
}

} // namespace Tessel
