/*
 * Reads single samples in whole sectors and shares one open file among the reads of a clip.
 * SampleRead looks in the frame cache first, then reads into a new sector-aligned buffer, and
 * exposes just the sample's bytes inside it. SharedReader opens the file on demand and hands out
 * shares, so a read under way outlasts a close. Its mutex guards only the file pointer.
 */
#include "SampleReading.h"

#include "Diagnostics.h"
#include "FrameCache.h"
#include "SampleTiming.h"

namespace Tarquil {

namespace {

// Zeros after a sample that ends with its last sector, for decoders that read whole words.
constexpr size_t kSamplePadding = 8;

// Goes straight to the file without looking in the cache. The wait keeps the local read alive
// until its completion has run.
Brasque::CompressedSample ReadWholeSample(SampleLocation location)
{
    SampleRead read(std::move(location));
    const Status status = AwaitIO([&](auto completion) { return read.StartFromFile(std::move(completion)); });
    return Failed(status) ? Brasque::CompressedSample{} : read.Sample();
}

} // namespace

Status SampleRead::Start(Completion completion)
{
    const auto range = Range();
    if (range &&
        Adopt(Importer::FrameCache::FindRaw(mLocation.file->GetPoolID(), mLocation.cacheKey, range->length),
              *range))
        return Status::NothingToRead;
    return StartFromFile(std::move(completion));
}

Status SampleRead::StartFromFile(Completion completion)
{
    const auto range = Range();
    if (!range) {
        IMPORTER_TRACE("Tarquil", 7, "Disk Sector Size is 0");
        return Status::Impossible;
    }
    // The sample already points into this buffer before the data arrives, so its bytes mean
    // nothing until the read completes.
    auto buffer =
        Adopt(Importer::Frame::NewRawFrame(range->length + kSamplePadding, mLocation.file->GetSectorSize()),
              *range);
    if (!buffer) return Status::NoFrameBuffer;
    return mLocation.file->ReadIntoFrameBuffer(
        *range, {std::move(buffer), mLocation.cacheKey, std::move(completion)});
}

std::optional<Importer::SectorRange> SampleRead::Range() const
{
    const uint32_t sectorSize = mLocation.file->GetSectorSize();
    if (sectorSize == 0) return std::nullopt;
    // With 512-byte sectors, a sample of 3000 bytes at offset 1000 needs bytes 512 to 4096: a
    // length of 3584 with a lead of 488.
    return Importer::SectorRange(mLocation.sample.fileOffset, mLocation.sample.size, sectorSize);
}

// Null for a buffer that can't hold the sample.
std::shared_ptr<const Importer::Frame> SampleRead::Adopt(Importer::Frame buffer,
                                                         const Importer::SectorRange& range)
{
    const std::span<const uint8_t> bytes = buffer.Bytes();
    if (!buffer || !range.IsCoveredBy(bytes.size())) return nullptr;
    auto owner = std::make_shared<const Importer::Frame>(std::move(buffer));
    // The owner travels with the bytes, so a copy of the sample keeps its buffer alive.
    mSample = {.bytes = bytes.subspan(range.lead, range.size), .hasSlack = true, .owner = owner};
    return owner;
}

SharedReader::Opened SharedReader::OpenSharedReader(const std::u16string& path)
{
    const std::scoped_lock lock(mMutex);
    // The path is ignored while a file is open; another one needs CloseSharedReader first.
    if (mFile) return {Status::Ok, mFile};

    const auto file = std::make_shared<Importer::AdaptiveReader>(path, mPoolID);
    const Status status = file->Open();
    // Only a successful open is kept, so the next call tries again. The file is returned even
    // after a failure, so callers go by the status.
    if (!Failed(status)) mFile = file;
    IMPORTER_TRACE("QTNativeIFrameReader", 7, "Opening shared reader for ID: ", mPoolID, "\nfile: ", path);
    return {status, file};
}

void SharedReader::CloseSharedReader()
{
    const std::scoped_lock lock(mMutex);
    mFile.reset();
    IMPORTER_TRACE("QTNativeIFrameReader", 7, "Closing shared reader for ID: ", mPoolID);
}

std::shared_ptr<Importer::AdaptiveReader> SharedReader::GetFile()
{
    const std::scoped_lock lock(mMutex);
    return mFile;
}

Brasque::CompressedSample SharedReader::ReadSampleSync(const std::u16string& path,
                                                       const QT::SampleTable& samples, uint32_t cacheKey)
{
    const auto first = FindSampleInList(0, samples);
    if (!first) return {};
    // Holds its own share, so the file stays open through the read even if it is closed meanwhile.
    if (auto file = GetFile()) return ReadWholeSample({std::move(file), *first, cacheKey});

    // One of its own, so that no request that starts meanwhile finds its file closed afterwards.
    SharedReader temporary(mPoolID);
    Brasque::CompressedSample sample =
        ReadWholeSample({temporary.OpenSharedReader(path).file, *first, cacheKey});
    temporary.CloseSharedReader();
    return sample;
}

} // namespace Tarquil
