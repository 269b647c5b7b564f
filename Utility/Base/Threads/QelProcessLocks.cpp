#include "QelProcessLocks.h"

namespace {

// At namespace scope, not built on first use: a lock that two threads reach first at once must exist already.
std::array<CQelMutex, kQelStandaloneLocks> gStandaloneLocks;
std::array<CQelLockTable, kQelLockTables> gLockTables;

} // namespace

std::span<CQelMutex, kQelStandaloneLocks> QelStandaloneLocks()
{
    return gStandaloneLocks;
}

std::span<CQelLockTable, kQelLockTables> QelLockTables()
{
    return gLockTables;
}
