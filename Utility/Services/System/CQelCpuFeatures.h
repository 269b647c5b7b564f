// What the processor and the system support, and which of it the library's code may use.
#pragma once

#include "CQelString.h"

#include <Windows/SystemInfo.h>

#include <bitset>
#include <functional>

// clang-format off
enum class QelCpuFeature : int32_t {
    MMX, ThreeDNowPlus, SSE, SSE2, SSE3, SSSE3, SSE4A, SSE41, SSE42, AVX, XOP, FMA4, F16C, FMA, AVX2,
    AVX512F, AVX512CD, AVX512DQ, AVX512VL, AVX512BW, AVX512IFMA, AVX512VBMI, AVX512VBMI2, AVX512VNNI,
    AVX512BITALG, AVX512VPOPCNTDQ, AVX512ER, AVX512PF, AVX5124FMAPS, AVX5124VNNIW,
    UAL, RDTSCP, CLMUL, AES, SHA, RDRAND, RDSEED, POPCNT, ABM, TBM, BMI, BMI2, ADX, MOVBE
};
// clang-format on

inline constexpr size_t kQelCpuFeatureCount = static_cast<size_t>(QelCpuFeature::MOVBE) + 1;

// Indexed by QelCpuFeature.
using QelCpuFlags = std::bitset<kQelCpuFeatureCount>;

// The two instructions that a probe needs; by default those of the processor that runs it.
struct QelProcessor {
    std::function<Windows::CpuIdRegisters(uint32_t leaf)> cpuId = Windows::CpuId;
    std::function<uint64_t()> savedState = Windows::SavedProcessorState;
};

// What the processor says of itself. Only AVX and AVX512F are checked, against the state the system saves.
struct QelCpuProbe {
    QelCpuFlags flags;
    uint32_t signature = 0;
    CQelString vendor;
    CQelString brand;
};

QelCpuProbe QueryCpuId(const QelProcessor& processor = {});

// There are two sets of enabled features, so that an application can restrict two groups of kernels apart.
// Nothing here locks: change the sets before other threads read them. An index that names no feature is
// neither detected nor enabled.
class CQelCpuFeatures {
public:
    static CQelCpuFeatures& GetInstance();

    explicit CQelCpuFeatures(QelCpuProbe probe = QueryCpuId());

    bool IsDetected(QelCpuFeature feature) const;
    bool IsEnabled(QelCpuFeature feature) const;
    bool IsEnabledSecond(QelCpuFeature feature) const;

    // Enables exactly the detected features that the list names. Names are divided by spaces, in any case.
    void Restrict(const CQelString& names);
    void RestrictSecond(const CQelString& names);
    // These act on both sets, and answer whether the feature was detected.
    bool Disable(QelCpuFeature feature) { return SetEnabled(feature, false); }
    bool Enable(QelCpuFeature feature) { return SetEnabled(feature, true); }

    CQelString GetEnabledNames() const;
    CQelString GetEnabledNamesSecond() const;
    static const CQelString& GetFeatureName(QelCpuFeature feature);

    const CQelString& GetVendor() const { return mProbe.vendor; }
    const CQelString& GetBrand() const { return mProbe.brand; }
    uint32_t GetSignature() const { return mProbe.signature; }
    uint32_t GetFamily() const;
    uint32_t GetModel() const;
    uint32_t GetStepping() const;
    uint32_t GetProcessorCount() const { return mProcessorCount; }

    // Classes of processor, told by what it claims and not by what is enabled.
    bool HasSSSE3OrSSE4A() const;
    bool IsSSSE3Only() const;
    bool LacksSSE41AndSSE4A() const;
    bool HasXOPAndFMA4OrRdRandWithoutAVX() const;
    bool IsFamily21FMAWithoutAVX2() const;

private:
    static QelCpuFlags Detect(const QelCpuFlags& claimed);
    bool Claims(QelCpuFeature feature) const;
    bool SetEnabled(QelCpuFeature feature, bool enabled);

    QelCpuProbe mProbe;
    uint32_t mProcessorCount = Windows::ProcessorCount();
    QelCpuFlags mDetected;
    QelCpuFlags mEnabled;
    QelCpuFlags mEnabledSecond;
};
