// Reads samples of one file straight into the buffers that decoders read from, and leaves them in the frame
// cache so that none is read twice. A debug setting moves the reads from the host's threads to the caller's.
#pragma once

#include "Frame.h"
#include "SectorRange.h"

#include <Quorn/File.h>

#include <functional>
#include <string>

namespace Importer {

struct FrameReadRecord {
    std::shared_ptr<const Frame> buffer; // sector-aligned, and kept until the read has ended
    uint32_t key = 0;                    // under which it is cached
    std::function<void(Status)> completion;
};

// Once it is open, any number of threads may read at once.
class AdaptiveReader {
public:
    AdaptiveReader(std::u16string path, PoolID poolID) : mPath(std::move(path)), mPoolID(poolID) {}

    Status Open();
    Status Close();

    PoolID GetPoolID() const { return mPoolID; }
    // 0 unless it is open.
    uint32_t GetSectorSize() const { return mAsyncReader.GetSectorSize(); }
    static bool UseSynchronousReads();

    // A read that ends before the range's last wanted byte fails. The completion is called once, perhaps
    // before this returns, unless the host refuses to queue the read.
    Status ReadIntoFrameBuffer(const SectorRange& range, FrameReadRecord record);

    // Waits for the bytes.
    Quorn::Transfer Read(uint64_t offset, std::span<uint8_t> destination);

private:
    Quorn::Transfer ReadAt(uint64_t offset, std::span<uint8_t> destination) const;

    std::u16string mPath;
    PoolID mPoolID;
    Quorn::SharedFile mFile;
    Quorn::AsyncFileReader mAsyncReader;
};

} // namespace Importer
