// The bytes of a media file, wherever they come from. The file is opened when a read needs it.
#pragma once

#include <CodecSDK/ImporterInfo.h>
#include <Quorn/File.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace CodecSDK {

class MediaFile {
public:
    explicit MediaFile(uint64_t size) : mSize(size) {}
    virtual ~MediaFile() = default;
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // As it was when the object was made.
    uint64_t Size() const { return mSize; }

    // Does nothing to a file that is open.
    virtual bool Open() = 0;
    // Closes the file and frees the buffer.
    void Release();

    bool IsBuffered(uint64_t offset, size_t size) const;
    // The bytes, valid until the next call; empty unless all could be read. If they aren't buffered, the
    // buffer is filled with `bufferSize` bytes from the offset on.
    std::span<const uint8_t> Read(uint64_t offset, size_t size, size_t bufferSize);
    // Straight into the destination, for bytes that are kept: false unless all could be read.
    bool ReadInto(uint64_t offset, std::span<uint8_t> destination);

private:
    virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> destination) = 0;
    virtual void Close() = 0;

    uint64_t mSize;
    std::vector<uint8_t> mBuffer;
    uint64_t mBufferOffset = 0;
    size_t mBufferedBytes = 0;
};

class DiskFile final : public MediaFile {
public:
    explicit DiskFile(std::u16string_view path);

    bool Open() override;

private:
    size_t ReadAt(uint64_t offset, std::span<uint8_t> destination) override;
    void Close() override;

    std::u16string mPath;
    Quorn::File mFile;
};

// A file that is read through the application's callbacks.
class ExternalFile final : public MediaFile {
public:
    explicit ExternalFile(const FileAccess& access) : MediaFile(access.fileSize), mAccess(access) {}
    ~ExternalFile() override { ExternalFile::Close(); }

    bool Open() override;

private:
    size_t ReadAt(uint64_t offset, std::span<uint8_t> destination) override;
    void Close() override;

    FileAccess mAccess;
    int32_t mHandle = 0;
    bool mWasOpened = false;
};

} // namespace CodecSDK
