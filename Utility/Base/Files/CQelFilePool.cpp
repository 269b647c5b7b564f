/*
 * Acquire lends out the first idle file and opens another only when all are taken, so the pool
 * grows to the largest number lent at once.
 */
#include "CQelFilePool.h"

#include <utility>

CQelFile* CQelFilePool::Acquire()
{
    const CQelMutexLock lock(mLock);
    for (Slot& slot : mSlots)
        if (!std::exchange(slot.inUse, true)) return slot.file.get();

    auto file = std::make_unique<CQelFile>();
    if (!file->Open(mPath, CQelFile::Access::Read, CQelFile::Disposition::OpenExisting, mUnbuffered))
        return nullptr;
    // Added only after opening, so no slot holds a failed file.
    mSlots.Add({.file = std::move(file), .inUse = true});
    return mSlots[mSlots.GetCount() - 1].file.get();
}

void CQelFilePool::Release(const CQelFile* file)
{
    const CQelMutexLock lock(mLock);
    for (Slot& slot : mSlots)
        if (slot.file.get() == file) slot.inUse = false;
}
