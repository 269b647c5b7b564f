// What the processor can run, as far as the choice of audio kernels is concerned.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

namespace Importer {

enum class CpuFeature {
    MMX,
    Extended3DNow,
    SSE,
    SSE2,
    SSE3,
    SSSE3,
    SSE4a,
    SSE41,
    SSE42,
    AES,
    AVX, // with the operating system's support
    AVX2,
    FMA,
    FMA4,
    XOP,
    F16C,
    POPCNT,
    MisalignedSSE,
    RDTSCP,
    RDRAND,
    Count,
};

using CpuFeatureSet = std::bitset<static_cast<size_t>(CpuFeature::Count)>;

// The two instructions through which a processor describes itself.
struct ProcessorQueries {
    using Registers = std::array<uint32_t, 4>; // EAX, EBX, ECX, EDX

    std::function<Registers(uint32_t leaf)> cpuid;
    std::function<uint64_t()> savedStates; // XGETBV 0, which faults unless the system has enabled it

    static ProcessorQueries OfThisProcessor();
};

struct CpuProbe {
    CpuFeatureSet features;
    uint32_t signature = 0;
    std::string vendor;
    std::string brand;
};

CpuProbe CpuFeatureProbe(const ProcessorQueries& processor);

class CpuInfo {
public:
    explicit CpuInfo(const CpuProbe& probe = CpuFeatureProbe(ProcessorQueries::OfThisProcessor()));

    bool IsDetected(CpuFeature feature) const { return mDetected[static_cast<size_t>(feature)]; }
    bool IsEnabled(CpuFeature feature) const;
    // Answers whether the feature was detected.
    bool Disable(CpuFeature feature);

    const uint32_t signature;
    const uint32_t model;
    const uint32_t family;
    const uint32_t stepping;
    const uint32_t cpuCount;
    const std::string vendor;
    const std::string brand;

private:
    const CpuFeatureSet mDetected;
    std::atomic<unsigned long> mEnabled;
};

CpuInfo& GetCpuInfo();

// A slot that has already chosen its kernel keeps it.
inline bool DisableCpuFeature(CpuFeature feature)
{
    return GetCpuInfo().Disable(feature);
}

} // namespace Importer
