// Brings whole samples from a media file into memory that a decoder can read as it is.
#pragma once

#include "AdaptiveReader.h"
#include "AwaitedResult.h"

#include <Brasque/Decompressor.h>
#include <Pondrel/Samples.h>

#include <mutex>

namespace Tarquil {

// One sample, and the key under which the frame cache keeps its bytes.
struct SampleLocation {
    std::shared_ptr<Importer::AdaptiveReader> file;
    QT::SampleRecord sample;
    uint32_t cacheKey = 0;
};

class SampleRead {
public:
    using Completion = std::function<void(Status)>;

    explicit SampleRead(SampleLocation location) : mLocation(std::move(location)) {}

    // Both answer as a request's I/O stage does; the first with NothingToRead when the cache has the sample.
    Status Start(Completion completion);
    Status StartFromFile(Completion completion);

    // For after a read that succeeded. It has no owner when none was started, and after Release.
    const Brasque::CompressedSample& Sample() const { return mSample; }
    void Release() { mSample = {}; }

private:
    std::optional<Importer::SectorRange> Range() const;
    std::shared_ptr<const Importer::Frame> Adopt(Importer::Frame buffer, const Importer::SectorRange& range);

    SampleLocation mLocation;
    Brasque::CompressedSample mSample;
};

// Starts an I/O stage and waits for its end.
Status AwaitIO(const auto& start)
{
    const Importer::AwaitedResult<Status> completed;
    const Status status = start(completed.Completion());
    return status == Status::Ok ? completed.Wait().value_or(Status::Failed) : status;
}

// The one open file that all of a clip's requests share. Any thread may use it; whoever has the file keeps it
// open through a close.
class SharedReader {
public:
    struct Opened {
        Status status;
        std::shared_ptr<Importer::AdaptiveReader> file;
    };

    explicit SharedReader(PoolID poolID) : mPoolID(poolID) {}

    // A file that didn't open fails every read. It isn't kept, so the clip recovers when its disk is back.
    Opened OpenSharedReader(const std::u16string& path);
    void CloseSharedReader();

    // The table's first sample; no bytes when it can't be read. A closed file is left closed.
    Brasque::CompressedSample ReadSampleSync(const std::u16string& path, const QT::SampleTable& samples,
                                             uint32_t cacheKey);

private:
    std::shared_ptr<Importer::AdaptiveReader> GetFile();

    const PoolID mPoolID;
    std::mutex mMutex;
    std::shared_ptr<Importer::AdaptiveReader> mFile;
};

} // namespace Tarquil
