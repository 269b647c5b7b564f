// Copying all values under a prefix between storages and property lists. Letter case doesn't matter in a
// prefix, and source and destination may be the same.
#pragma once

#include "CQelPropertyList.h"
#include "CQelStorage.h"

// These two take `prefix` as a level, with or without its final dot, and answer whether they copied anything.
// With "a" and "b", a.x becomes the key b.x, but the property bx.
bool CopyStorageValues(const CQelStorage& source, CQelStorage& destination, const CQelString& prefix,
                       const CQelString& newPrefix);
bool CopyStorageValuesToPropertyList(const CQelStorage& source, CQelPropertyList& destination,
                                     const CQelString& prefix, const CQelString& newPrefix);

// Takes both prefixes exactly as they are.
void CopyPropertiesToStorage(CQelStorage& destination, const CQelPropertyList& source,
                             const CQelString& newPrefix, const CQelString& prefix);
