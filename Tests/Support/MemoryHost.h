// The file I/O of a host that serves one file from memory, a little at a time.
#pragma once

#include "Files.h"

#include <HostSDK/HostFileIO.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Testing {

// The state is static because the table holds plain functions that get no object. There is thus
// one file per process at a time, and a test calls Serve first to clear what an earlier one left.
struct MemoryHost {
    static inline Bytes contents;
    static inline bool refusesReads = false;
    static inline int openAccesses = 0;
    // Where each read began.
    static inline std::vector<uint64_t> readPositions;

    // As a host that has yet to be asked for anything.
    static void Serve(Bytes bytes)
    {
        contents = std::move(bytes);
        refusesReads = false;
        openAccesses = 0;
        readPositions.clear();
    }

    static constexpr HostFileIO kTable{
        .isAvailable = [] { return Status::Ok; },
        .open =
            [](HostFileIO::Handle* file, const HostFileIO*) {
                *file = HostFileIO::Handle{1};
                return Status::Ok;
            },
        .read =
            [](HostFileIO::Handle, HostFileIO::Cookie, uint64_t position, uint32_t size, const uint8_t** data,
               int32_t* count) {
                // Noted before the outcome is known, so refused reads are listed too. A read gives
                // at most 500 bytes: from a file of 1200, a request for 1000 at 900 gets 300. The
                // position must not lie beyond the end, or the subtraction wraps.
                readPositions.push_back(position);
                *data = contents.data() + position;
                *count = static_cast<int32_t>(std::min<uint64_t>({size, 500, contents.size() - position}));
                // The data and count are filled in even for a refusal, so only the status tells
                // the two apart.
                return refusesReads ? kHostIORequired : Status::Ok;
            },
        .getSize =
            [](HostFileIO::Handle, uint64_t* size) {
                *size = contents.size();
                return Status::Ok;
            },
        .getCurrentFileName =
            [](HostFileIO::FileName* name) {
                *name = {"in memory"};
                return Status::Ok;
            },
        .beginAccess =
            [](HostFileIO::Cookie* cookie) {
                *cookie = static_cast<HostFileIO::Cookie>(++openAccesses);
                // The cookie is the number of accesses now open.
                return Status::Ok;
            },
        .endAccess =
            [](HostFileIO::Cookie) {
                // Back at zero once each access that was begun has been ended, which a test can
                // check.
                --openAccesses;
                return Status::Ok;
            }};
};

} // namespace Testing
