// Open files on one path, lent out so that threads can read it side by side, each at its own position.
#pragma once

#include "CQelCompactArray.h"
#include "CQelFile.h"
#include "CQelMutex.h"

class CQelFilePool {
public:
    CQelFilePool(CQelString path, bool unbuffered) : mPath(std::move(path)), mUnbuffered(unbuffered) {}

    // The file stays the pool's, and stands wherever its last user left it. Null when it can't be opened.
    CQelFile* Acquire();
    void Release(const CQelFile* file);

private:
    struct Slot {
        std::unique_ptr<CQelFile> file;
        bool inUse = false;
    };

    const CQelString mPath;
    const bool mUnbuffered;
    CQelMutex mLock;
    CQelCompactArray<Slot> mSlots;
};
