// The library's process-wide locks: three on their own and two tables of twelve. They are built when the
// module loads, so they stand ready before any code of the library can run, and last until it unloads.
#pragma once

#include "CQelMutex.h"

#include <array>
#include <span>

inline constexpr size_t kQelStandaloneLocks = 3;
inline constexpr size_t kQelLockTables = 2;
inline constexpr size_t kQelLocksInTable = 12;

using CQelLockTable = std::array<CQelMutex, kQelLocksInTable>;

std::span<CQelMutex, kQelStandaloneLocks> QelStandaloneLocks();
std::span<CQelLockTable, kQelLockTables> QelLockTables();
