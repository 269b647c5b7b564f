/*
 * Reads the host's file piece by piece into the caller's buffer, starting at the one position that
 * Seek sets and Read moves on. An access cookie, held between BeginAccess and EndAccess, goes
 * along with each read.
 */
#include "HostIOSuiteFile.h"

#include "Diagnostics.h"

#include <algorithm>

namespace Importer {

void HostIOSuiteFile::Reopen()
{
    if (mHost.open(&mFile, &mHost) == Status::Ok) mHost.getSize(mFile, &mSize);
}

void HostIOSuiteFile::BeginAccess()
{
    mHost.beginAccess(&mCookie);
}

void HostIOSuiteFile::EndAccess()
{
    // The cookie is cleared as it is handed back, so a second call, such as the destructor's, does
    // nothing.
    if (mCookie != HostFileIO::Cookie::None)
        mHost.endAccess(std::exchange(mCookie, HostFileIO::Cookie::None));
}

int32_t HostIOSuiteFile::Read(int32_t, std::span<uint8_t> buffer)
{
    size_t total = 0;
    while (total < buffer.size()) {
        const auto wanted = static_cast<int32_t>(buffer.size() - total);
        IMPORTER_TRACE("HostIOSuiteFile", 6, "Read Size ", wanted, " from position ", mPosition);
        const uint8_t* data = nullptr;
        int32_t count = 0;
        if (mHost.read(mFile, mCookie, mPosition, wanted, &data, &count) == kHostIORequired) {
            IMPORTER_TRACE("HostIOSuiteFile", 6, "Read Failed - HostIO Required");
            // Zero bytes alone would look like the end of the file; TakeLastStatus tells the two
            // apart.
            mLastStatus = kHostIORequired;
            return 0;
        }
        // The host may give less than asked: 10000 bytes can arrive as 4096, 4096 and 1808. The
        // cap keeps a larger answer from overrunning the buffer.
        count = std::min(count, wanted);
        if (count < 1) break;
        std::copy_n(data, count, &buffer[total]);
        mPosition += count;
        total += count;
    }
    return static_cast<int32_t>(total);
}

} // namespace Importer
