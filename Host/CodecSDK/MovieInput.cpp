/*
 * Hands a movie's bytes to libavformat and to direct callers, turning every failed read into a
 * flag that nothing here clears, so one check after the reading covers all of it.
 */
#include "MovieInput.h"

#include "ImporterCounters.h"

#include <algorithm>
#include <atomic>

namespace CodecSDK {
namespace {

std::atomic<int> gMovieOpens{0};

} // namespace

std::unique_ptr<Libav::Demuxer> MovieInput::OpenDemuxer(const char* options)
{
    const auto read = [this](int64_t offset, std::span<uint8_t> buffer) -> int64_t {
        constexpr size_t kHeaderReadAhead = 64 << 10;
        // Cut to what the file still holds, as Read counts a short result as a failure: with 100
        // bytes left, a 4,096-byte buffer asks for 100.
        const size_t size = std::min<uint64_t>(buffer.size(), mFile.Size() - offset);
        if (isUnwanted && isUnwanted(offset, size)) return static_cast<int64_t>(size);
        const std::span<const uint8_t> bytes = Read(offset, size, kHeaderReadAhead);
        std::ranges::copy(bytes, buffer.begin());
        return bytes.empty() ? -1 : std::ssize(bytes);
    };
    // Counted before the attempt, so an opening that yields null counts too.
    ++gMovieOpens;
    return Libav::Demuxer::Open("mov", static_cast<int64_t>(mFile.Size()), read, options);
}

std::span<const uint8_t> MovieInput::Read(uint64_t offset, size_t size, size_t bufferSize)
{
    std::span<const uint8_t> bytes;
    try {
        bytes = mFile.Read(offset, size, bufferSize);
    } catch (const std::exception&) {
        // No exception may pass through libavformat.
        mReadFailed = true;
    }
    // Bytes that fall short are still returned, so the flag alone tells the caller that they are
    // incomplete.
    if (bytes.size() != size) mReadFailed = true;
    return bytes;
}

bool MovieInput::ReadInto(uint64_t offset, std::span<uint8_t> destination)
{
    const bool isRead = [&] {
        try {
            return mFile.ReadInto(offset, destination);
        } catch (const std::exception&) {
            return false; // as above, no exception may pass through libavformat
        }
    }();
    if (!isRead) mReadFailed = true;
    return isRead;
}

} // namespace CodecSDK

int Host::MovieOpenCount()
{
    return CodecSDK::gMovieOpens;
}
