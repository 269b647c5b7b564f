/*
 * Opens a movie's file, notes which version of it was opened and finds 'moov' by stepping from one
 * top-level box header to the next. Only that box's payload is loaded, into storage that the
 * MovieBox shares with whoever copies it.
 */
#include "MovieFile.h"

#include "MovieLimits.h"

#include <array>
#include <fcntl.h>
#include <sys/stat.h>

namespace QT {

// Without O_NONBLOCK, opening a named pipe would wait for a writer.
MovieFile::MovieFile(const std::u16string& path)
    : mPath(path), mFile(Host::FileDescriptor::Open(path, O_RDONLY | O_NONBLOCK))
{
    // Asks the open descriptor, not the path, so the version belongs to the file that will be read
    // even if the path is replaced.
    struct stat status{};
    Require(mFile && fstat(mFile.Get(), &status) == 0 && S_ISREG(status.st_mode), Status::CannotOpen);
    mVersion = {status.st_dev,
                status.st_ino,
                static_cast<uint64_t>(status.st_size),
                {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                {status.st_ctim.tv_sec, status.st_ctim.tv_nsec}};
}

std::optional<BoxHeader> MovieFile::ReadBoxHeaderAt(uint64_t offset, uint64_t end) const
{
    if (offset >= end) return std::nullopt;
    std::array<uint8_t, BoxHeader::kLongSize> bytes{};
    const std::optional<size_t> count = mFile.ReadAt(offset, bytes.data(), bytes.size());
    Require(count.has_value(), Status::CannotOpen);
    // Near the end of the file fewer bytes arrive than were asked for, and only those are parsed.
    return ReadBoxHeader(ByteSpan(bytes).first(*count), end - offset);
}

MovieBox MovieFile::ReadMovieBox() const
{
    uint64_t offset = 0;
    for (size_t seen = 0; seen < Limits::kTopLevelBoxes; ++seen) {
        const std::optional<BoxHeader> header = ReadBoxHeaderAt(offset, Size());
        if (!header) break;
        if (header->type == "moov"_fourcc)
            return ReadPayload(offset + header->headerSize, header->PayloadSize());
        offset += header->boxSize;
    }
    throw ParseFailure(Status::NotAMovie);
}

MovieBox MovieFile::ReadPayload(uint64_t offset, uint64_t size) const
{
    // The size comes from the file, so it is checked before memory is allocated for it.
    Require(size <= Limits::kMovieBoxSize);
    const std::shared_ptr<uint8_t[]> storage = std::make_unique_for_overwrite<uint8_t[]>(size);
    Require(mFile.ReadAt(offset, storage.get(), size) == size, Status::CannotOpen);
    return {storage, ByteSpan(storage.get(), size), offset, Size(), mPath};
}

} // namespace QT
