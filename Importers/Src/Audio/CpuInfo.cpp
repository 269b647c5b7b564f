/*
 * Asks the processor through CPUID what it can run and keeps the answer for the choice of kernels.
 * CpuFeatureProbe works on just the queries it is handed, so it can also describe a made-up
 * processor. CpuInfo decodes the signature and holds two sets of features: the detected one stays
 * fixed, while the enabled one starts as its copy and can only shrink. GetCpuInfo holds the
 * instance that the process shares.
 */
#include "CpuInfo.h"

#include <Windows/SystemInfo.h>
#include <zebcore/Threads.h>

namespace Importer {
namespace {

// These values index ProcessorQueries::Registers, so their order must match the one in which
// ReadLeaf fills it.
enum Register { kEAX, kEBX, kECX, kEDX };

constexpr uint32_t kVendorLeaf = 0;
constexpr uint32_t kFeatureLeaf = 1;
constexpr uint32_t kLaterFeatureLeaf = 7;
constexpr uint32_t kExtendedLeaves = 0x80000000;
constexpr uint32_t kExtendedFeatureLeaf = 0x80000001;
constexpr uint32_t kFirstBrandLeaf = 0x80000002;
constexpr uint32_t kLastBrandLeaf = 0x80000004;

constexpr uint32_t kOSXSAVEAndAVX = 1 << 27 | 1 << 28;
constexpr uint64_t kSSEAndAVXStates = 1 << 1 | 1 << 2;

struct FeatureBit {
    uint32_t leaf;
    Register holder;
    int bit;
    CpuFeature feature;
};

constexpr FeatureBit kFeatureBits[] = {
    {kFeatureLeaf, kEDX, 23, CpuFeature::MMX},
    {kFeatureLeaf, kEDX, 25, CpuFeature::SSE},
    {kFeatureLeaf, kEDX, 26, CpuFeature::SSE2},
    {kFeatureLeaf, kECX, 0, CpuFeature::SSE3},
    {kFeatureLeaf, kECX, 9, CpuFeature::SSSE3},
    {kFeatureLeaf, kECX, 12, CpuFeature::FMA},
    {kFeatureLeaf, kECX, 19, CpuFeature::SSE41},
    {kFeatureLeaf, kECX, 20, CpuFeature::SSE42},
    {kFeatureLeaf, kECX, 23, CpuFeature::POPCNT},
    {kFeatureLeaf, kECX, 25, CpuFeature::AES},
    {kFeatureLeaf, kECX, 29, CpuFeature::F16C},
    {kFeatureLeaf, kECX, 30, CpuFeature::RDRAND},
    {kLaterFeatureLeaf, kEBX, 5, CpuFeature::AVX2},
    {kExtendedFeatureLeaf, kEDX, 27, CpuFeature::RDTSCP},
    {kExtendedFeatureLeaf, kEDX, 30, CpuFeature::Extended3DNow},
    {kExtendedFeatureLeaf, kECX, 6, CpuFeature::SSE4a},
    {kExtendedFeatureLeaf, kECX, 7, CpuFeature::MisalignedSSE},
    {kExtendedFeatureLeaf, kECX, 11, CpuFeature::XOP},
    {kExtendedFeatureLeaf, kECX, 16, CpuFeature::FMA4},
};

// These instructions fault unless the system has enabled the AVX state, which their own CPUID bits
// don't tell.
constexpr CpuFeature kNeedAVXRegisters[] = {CpuFeature::AVX2, CpuFeature::FMA, CpuFeature::FMA4,
                                            CpuFeature::XOP, CpuFeature::F16C};

struct SignatureField {
    int shift;
    int width;

    // For signature 0x000306C3, kModel gives 0xC and kExtendedModel gives 3, which CpuInfo joins
    // to model 0x3C.
    uint32_t Of(uint32_t signature) const { return signature >> shift & ((1u << width) - 1); }
};

constexpr SignatureField kStepping{0, 4};
constexpr SignatureField kModel{4, 4};
constexpr SignatureField kFamily{8, 4};
constexpr SignatureField kExtendedModel{16, 4};
constexpr SignatureField kExtendedFamily{20, 8};

ProcessorQueries::Registers ReadLeaf(uint32_t leaf)
{
    const Windows::CpuIdRegisters registers = Windows::CpuId(leaf);
    return {registers.eax, registers.ebx, registers.ecx, registers.edx};
}

std::string TextOf(const ProcessorQueries::Registers& registers, std::initializer_list<Register> order)
{
    std::string text;
    for (const Register name : order)
        text.append(reinterpret_cast<const char*>(&registers[name]), sizeof registers[name]);
    return text;
}

std::string ReadBrand(const ProcessorQueries& processor)
{
    std::string brand;
    for (uint32_t leaf = kFirstBrandLeaf; leaf <= kLastBrandLeaf; ++leaf)
        brand += TextOf(processor.cpuid(leaf), {kEAX, kEBX, kECX, kEDX});
    // Three leaves of 16 bytes give at most 48 characters. Without a zero byte, find returns npos
    // and the text is kept whole.
    return brand.substr(0, brand.find('\0'));
}

CpuFeatureSet UsableFeatures(CpuFeatureSet features)
{
    if (!features[static_cast<size_t>(CpuFeature::AVX)])
        for (const CpuFeature feature : kNeedAVXRegisters)
            features.reset(static_cast<size_t>(feature));
    return features;
}

} // namespace

ProcessorQueries ProcessorQueries::OfThisProcessor()
{
    return {ReadLeaf, Windows::SavedProcessorState};
}

CpuProbe CpuFeatureProbe(const ProcessorQueries& processor)
{
    const ProcessorQueries::Registers first = processor.cpuid(kVendorLeaf);
    // The vendor's text runs through EBX, EDX and ECX, in that order, unlike the brand's.
    CpuProbe probe{.vendor = TextOf(first, {kEBX, kEDX, kECX})};
    const uint32_t lastLeaf = first[kEAX];
    if (lastLeaf < kFeatureLeaf) return probe;

    const uint32_t lastExtendedLeaf = processor.cpuid(kExtendedLeaves)[kEAX];
    // A leaf above the last supported one may answer with unrelated data, so its features stay
    // unset. Basic and extended leaves have separate limits.
    for (const auto& [leaf, holder, bit, feature] : kFeatureBits)
        if (leaf <= (leaf < kExtendedLeaves ? lastLeaf : lastExtendedLeaf))
            probe.features[static_cast<size_t>(feature)] = processor.cpuid(leaf)[holder] >> bit & 1;

    const ProcessorQueries::Registers basic = processor.cpuid(kFeatureLeaf);
    probe.signature = basic[kEAX];
    // The CPUID test must come first: XGETBV faults without OSXSAVE, and the short circuit then
    // keeps savedStates from being called.
    probe.features[static_cast<size_t>(CpuFeature::AVX)] =
        (basic[kECX] & kOSXSAVEAndAVX) == kOSXSAVEAndAVX &&
        (processor.savedStates() & kSSEAndAVXStates) == kSSEAndAVXStates;
    if (lastExtendedLeaf >= kLastBrandLeaf) probe.brand = ReadBrand(processor);
    return probe;
}

// Members are initialized in the order of their declaration, so signature must stay declared ahead
// of the fields decoded from it, and mDetected ahead of mEnabled. The extended family is added,
// not joined: 0x00800F11 gives 15 + 8 = 23.
CpuInfo::CpuInfo(const CpuProbe& probe)
    : signature(probe.signature),
      model(kExtendedModel.Of(signature) << kModel.width | kModel.Of(signature)),
      family(kFamily.Of(signature) + kExtendedFamily.Of(signature)),
      stepping(kStepping.Of(signature)),
      cpuCount(zebcore::utility::CPUCount()),
      vendor(probe.vendor),
      brand(probe.brand),
      mDetected(UsableFeatures(probe.features)),
      mEnabled(mDetected.to_ulong())
{}

bool CpuInfo::IsEnabled(CpuFeature feature) const
{
    return CpuFeatureSet(mEnabled)[static_cast<size_t>(feature)];
}

bool CpuInfo::Disable(CpuFeature feature)
{
    // The atomic AND keeps concurrent calls from undoing each other. No other feature's bit
    // changes.
    mEnabled &= ~(1ul << static_cast<int>(feature));
    return IsDetected(feature);
}

CpuInfo& GetCpuInfo()
{
    static CpuInfo info;
    return info;
}

} // namespace Importer
