#include <Windows/SystemInfo.h>

#include "LastError.h"
#include "PosixPath.h"

#include <zebcore/Strings.h>
#include <zebcore/Threads.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <cpuid.h>
#include <immintrin.h>
#include <unistd.h>

namespace Windows {
namespace {

thread_local int tLastError = 0;

} // namespace

bool Checked(bool succeeded)
{
    if (!succeeded) tLastError = errno;
    return succeeded;
}

bool CheckedCode(int error)
{
    if (error != 0) tLastError = error;
    return error == 0;
}

bool IsDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    int tracer = 0;
    for (std::string word; status >> word;) {
        if (word == "TracerPid:") status >> tracer;
    }
    return tracer != 0;
}

void DebugBreak()
{
    std::raise(SIGTRAP);
}

std::u16string LastErrorText()
{
    if (tLastError == 0) return {};
    return zebcore::string::UTF8to16(std::generic_category().message(tLastError));
}

std::u16string ExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::u16string() : Host::ToWindowsPath(path.native());
}

std::u16string WorkingFolder()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::u16string() : Host::ToWindowsPath(path.native());
}

uint64_t WorkingSetSize()
{
    uint64_t mappedPages = 0;
    uint64_t residentPages = 0;
    std::ifstream("/proc/self/statm") >> mappedPages >> residentPages;
    return residentPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint32_t ProcessorCount()
{
    return static_cast<uint32_t>(zebcore::utility::CPUCount());
}

CpuIdRegisters CpuId(uint32_t leaf)
{
    CpuIdRegisters registers;
    __cpuid_count(leaf, 0, registers.eax, registers.ebx, registers.ecx, registers.edx);
    return registers;
}

[[gnu::target("xsave")]] uint64_t SavedProcessorState()
{
    return _xgetbv(0);
}

} // namespace Windows
