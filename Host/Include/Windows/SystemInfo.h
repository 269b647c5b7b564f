// Facts about this process and the machine that it runs on.
#pragma once

#include <cstdint>
#include <string>

namespace Windows {

std::u16string ExecutablePath();
std::u16string WorkingFolder();

// Why the calling thread's last failed call to this layer failed; empty while none has.
std::u16string LastErrorText();

// Whether a debugger is attached to this process, and a stop in it. Without a debugger, the stop ends the
// process.
bool IsDebuggerPresent();
void DebugBreak();

// Bytes of this process that are in physical memory.
uint64_t WorkingSetSize();
uint32_t ProcessorCount();

struct CpuIdRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Sub-leaf 0 of the leaf.
CpuIdRegisters CpuId(uint32_t leaf);
// XCR0: the register sets that the system saves. Ask only when CPUID says that it saves extended state.
uint64_t SavedProcessorState();

} // namespace Windows
