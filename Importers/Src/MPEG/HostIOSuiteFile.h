// The host's current file, read through its file-I/O table. It has one position and no lock.
#pragma once

#include "MCExternalCBBase.h"

#include <HostSDK/HostFileIO.h>

#include <utility>

namespace Importer {

class HostIOSuiteFile final : public MCExternalCBBase {
public:
    explicit HostIOSuiteFile(const HostFileIO& host) : mHost(host) { Reopen(); }
    ~HostIOSuiteFile() override { EndAccess(); }
    HostIOSuiteFile(const HostIOSuiteFile&) = delete;
    HostIOSuiteFile& operator=(const HostIOSuiteFile&) = delete;

    void Reopen();
    void BeginAccess();
    void EndAccess();
    // kHostIORequired if the host has refused a read since the last call.
    Status TakeLastStatus() { return std::exchange(mLastStatus, Status::Ok); }

    uint64_t GetSize() const override { return mSize; }
    int32_t Open() override { return mFile == HostFileIO::Handle::None ? kNoHandle : 1; }
    void Seek(int32_t, uint64_t position) override { mPosition = position; }
    int32_t Read(int32_t handle, std::span<uint8_t> buffer) override;

private:
    const HostFileIO& mHost;
    HostFileIO::Handle mFile{};
    uint64_t mSize = 0;
    uint64_t mPosition = 0;
    HostFileIO::Cookie mCookie{};
    Status mLastStatus = Status::Ok;
};

// Holds an access to the file, if there is one, for as long as it lives.
class ScopedHostIOAccess {
public:
    explicit ScopedHostIOAccess(HostIOSuiteFile* file) : mFile(file)
    {
        if (mFile) mFile->BeginAccess();
    }
    ~ScopedHostIOAccess()
    {
        if (mFile) mFile->EndAccess();
    }
    ScopedHostIOAccess(const ScopedHostIOAccess&) = delete;
    ScopedHostIOAccess& operator=(const ScopedHostIOAccess&) = delete;

private:
    HostIOSuiteFile* mFile;
};

} // namespace Importer
