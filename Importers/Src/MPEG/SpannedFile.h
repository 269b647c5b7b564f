// One or more files presented as a single run of bytes. Any thread may use it. The files are open while any
// handle is.
#pragma once

#include "MCExternalCBBase.h"

#include <Quorn/File.h>
#include <zebcore/Threads.h>

#include <map>
#include <string>

namespace Importer {

class SpannedFile final : public MCExternalCBBase {
public:
    explicit SpannedFile(std::span<const std::u16string> paths);

    uint64_t GetSize() const override { return mTotalSize; }
    int32_t Open() override;
    // These do nothing with a handle that isn't open.
    void Close(int32_t handle) override;
    void Seek(int32_t handle, uint64_t position) override;
    int32_t Read(int32_t handle, std::span<uint8_t> buffer) override;

private:
    struct FileState {
        std::u16string path;
        uint64_t size = 0;
        Quorn::File file;
    };

    bool OpenSegments();
    void CloseSegments();
    size_t ReadPiece(uint64_t position, std::span<uint8_t> buffer);

    std::map<uint64_t, FileState> mSegments; // by where they start
    uint64_t mTotalSize = 0;
    std::map<int32_t, uint64_t> mPositions; // by handle
    int32_t mNextHandle = 1;
    zebcore::threads::RecursiveMutex mMutex;
};

} // namespace Importer
