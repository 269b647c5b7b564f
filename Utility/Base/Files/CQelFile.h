// A file on disk, which others may read but not write while it is open. For one thread at a time.
#pragma once

#include "CQelByteSink.h"
#include "CQelTime.h"

#include <Windows/FileIO.h>

class CQelFile : public CQelByteSink {
public:
    enum class Access { Read, ReadWrite };
    enum class Disposition { OpenExisting, Create };

    // A write that meets someone else's lock is tried again a few times, with this pause before each.
    explicit CQelFile(uint32_t lockRetryPauseMs = kUsualLockRetryPauseMs);

    // Writes to an existing file start at its end. `allowUnbuffered` lets reads bypass the system's cache
    // where their address, count and position are whole sectors, and makes writes go straight to the disk.
    bool Open(const CQelString& path, Access access = Access::Read,
              Disposition disposition = Disposition::OpenExisting, bool allowUnbuffered = false);
    bool Close(); // false when written data may be lost
    bool IsOpen() const { return bool(mHandle); }
    bool IsUnbuffered() const { return mOptions.unbuffered; }

    uint64_t Read(void* buffer, uint64_t count);
    // The caller chooses the way, and for an unbuffered read answers for its alignment.
    uint64_t ReadDirect(void* buffer, uint64_t count, bool buffered);
    // Drops carriage returns. False when there was nothing left to read.
    bool ReadLine(CQelString& line, bool dropLineBreak);

    uint64_t Write(const void* data, uint64_t count) override;
    // An unbuffered file ignores an offset that isn't a whole number of sectors.
    uint64_t Seek(uint64_t offset, QelSeekOrigin origin) override;
    uint64_t Tell() const override { return mPosition; }
    // Measured once after opening; later writes don't change the answer.
    uint64_t GetSize() const override;
    const CQelString& GetName() const override { return mPath; }

    uint32_t GetSectorSize() const;
    // Leaves the value as it is unless the file is unbuffered.
    uint64_t RoundUpToSector(uint64_t value) const;
    // Appends zeros up to a whole number of sectors, or of 8 KiB where sectors are smaller.
    bool PadToSector();

    // Reads the two times below, which are invalid until then.
    bool GetTimes();
    CQelTime GetCreationTime() const { return mCreationTime; }
    CQelTime GetModificationTime() const { return mModificationTime; }

private:
    static constexpr uint32_t kUsualLockRetryPauseMs = 5000;

    bool OpenHandle(bool unbuffered);
    bool IsWholeSectors(uint64_t value) const { return RoundUpToSector(value) == value; }

    uint32_t mLockRetryPauseMs;
    CQelString mPath;
    Windows::OpenOptions mOptions;
    Windows::File mHandle;
    bool mHandleIsUnbuffered = false;
    uint64_t mPosition = 0;
    mutable std::optional<uint64_t> mSize;
    mutable std::optional<uint32_t> mSectorSize;
    CQelTime mCreationTime;
    CQelTime mModificationTime;
};
