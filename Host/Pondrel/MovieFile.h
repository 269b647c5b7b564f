// The file that a movie is in, as a row of boxes of which only the headers are read until one is wanted.
#pragma once

#include "BoxReader.h"
#include "FileDescriptor.h"

#include <memory>

namespace QT {

// The payload of 'moov'. Descriptions, tables and metadata are views of it.
struct MovieBox {
    std::shared_ptr<const uint8_t[]> storage;
    ByteSpan payload;
    uint64_t payloadOffset = 0;
    uint64_t fileSize = 0;
    std::u16string path; // of the file that it is in

    uint64_t FileOffsetOf(ByteSpan part) const { return payloadOffset + (part.data() - payload.data()); }
};

// One state of one file.
struct FileVersion {
    using Time = std::pair<int64_t, int64_t>; // Seconds and nanoseconds.

    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    Time modified;
    Time changed;

    bool operator==(const FileVersion&) const = default;
};

// Failures throw a ParseFailure.
class MovieFile {
public:
    explicit MovieFile(const std::u16string& path);

    const FileVersion& Version() const { return mVersion; }
    uint64_t Size() const { return mVersion.size; }

    // Empty unless a box begins at the offset and is over by `end`.
    std::optional<BoxHeader> ReadBoxHeaderAt(uint64_t offset, uint64_t end) const;

    MovieBox ReadMovieBox() const;
    // How many bytes it could read there; empty when the file can't be read.
    std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> bytes) const
    {
        return mFile.ReadAt(offset, bytes.data(), bytes.size());
    }

private:
    MovieBox ReadPayload(uint64_t offset, uint64_t size) const;

    std::u16string mPath;
    Host::FileDescriptor mFile;
    FileVersion mVersion;
};

} // namespace QT
