// The parameter block that comes with every selector: the host's memory functions and its basic suite.
#pragma once

#include <HostSDK/Packed.h>
#include <HostSDK/Results.h>

// Hands out every other suite by name and version.
struct BasicSuite {
    Status (*acquire)(const char* name, int32_t version, const void** suite);
    Status (*release)(const char* name, int32_t version);
};

// A block whose bytes may move when it is resized.
using HostHandle = char**;

// Every allocation answers null when it fails. Nothing is promised of the bytes of a new block or handle, or
// of those that a handle gains.
struct HostMemory {
    void* (*newBlock)(uint32_t size);
    const void* unused;
    int32_t (*getBlockSize)(const void* block);
    void (*disposeBlock)(void* block);
    HostHandle (*newHandle)(uint32_t size);
    Status (*setHandleSize)(HostHandle handle, uint32_t size);
    int32_t (*getHandleSize)(HostHandle handle);
    void (*disposeHandle)(HostHandle handle);
    void* (*allocateBlock)(uint32_t size);
    HostHandle (*newSizedHandle)(uint32_t size);
};
ASSERT_SLOT(HostMemory, getBlockSize, 2);
ASSERT_SLOT(HostMemory, newHandle, 4);
ASSERT_SLOT(HostMemory, allocateBlock, 8);
ASSERT_SLOT(HostMemory, newSizedHandle, 9);

struct HostUtilities {
    const void* unused[7];
    const BasicSuite* (*getBasicSuite)();
};
ASSERT_OFFSET(HostUtilities, getBasicSuite, 56);

struct HostCallbacks {
    Reserved<4> reserved0;
    Packed<const HostMemory*> memory;
    Reserved<16> reserved1;
    Packed<const HostUtilities*> utilities;
};
ASSERT_OFFSET(HostCallbacks, memory, 4);
ASSERT_OFFSET(HostCallbacks, utilities, 28);

struct HostParams {
    Reserved<12> reserved;
    Packed<const HostCallbacks*> callbacks;

    const HostMemory& Memory() const { return *callbacks->memory; }
    const BasicSuite* GetBasicSuite() const { return callbacks->utilities->getBasicSuite(); }
};
ASSERT_OFFSET(HostParams, callbacks, 12);
