// The table through which a host that does its own file I/O lends out the file that it is working on.
#pragma once

#include <HostSDK/Packed.h>
#include <HostSDK/Results.h>

#include <array>

// The answer to a read that the host can't serve.
inline constexpr Status kHostIORequired{0x800e0000};

struct HostFileIO {
    enum class Handle : uint64_t { None = 0 };
    enum class Cookie : uint32_t { None = 0 };
    using FileName = std::array<char, 4096>; // UTF-8, with a NUL

    Status (*isAvailable)(); // Ok when this table is to be used
    const void* unused0;
    Status (*open)(Handle* file, const HostFileIO* table);
    const void* unused1[4];
    // The data stays the host's, and is valid until the next read.
    Status (*read)(Handle file, Cookie cookie, uint64_t position, uint32_t size, const uint8_t** data,
                   int32_t* byteCount);
    Status (*getSize)(Handle file, uint64_t* size);
    const void* unused2;
    Status (*getCurrentFileName)(FileName* name); // NotFound when there is none
    const void* unused3;
    Status (*beginAccess)(Cookie* cookie);
    Status (*endAccess)(Cookie cookie);
};
ASSERT_SLOT(HostFileIO, open, 2);
ASSERT_SLOT(HostFileIO, read, 7);
ASSERT_SLOT(HostFileIO, getCurrentFileName, 10);
ASSERT_SLOT(HostFileIO, endAccess, 13);
