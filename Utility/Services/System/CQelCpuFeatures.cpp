#include "CQelCpuFeatures.h"

#include <cstring>

using enum QelCpuFeature;
using Windows::CpuIdRegisters;

namespace {

constexpr uint32_t kVendorLeaf = 0;
constexpr uint32_t kBasicLeaf = 1;
constexpr uint32_t kStructuredLeaf = 7;
constexpr uint32_t kExtendedRangeLeaf = 0x80000000;
constexpr uint32_t kExtendedLeaf = 0x80000001;
constexpr std::array<uint32_t, 3> kBrandLeaves{0x80000002, 0x80000003, 0x80000004};

constexpr uint32_t kSystemSavesStateBit = 27; // of the basic leaf's ECX
constexpr uint64_t kSavesAVXState = 0b0000'0110;
constexpr uint64_t kSavesAVX512State = 0b1110'0110;

struct BitField {
    uint32_t first;
    uint32_t width;

    uint32_t In(uint32_t word) const { return (word >> first) & ((1U << width) - 1); }
};

constexpr BitField kSteppingField{0, 4};
constexpr BitField kModelField{4, 4};
constexpr BitField kFamilyField{8, 4};
constexpr BitField kExtendedModelField{16, 4};
constexpr BitField kExtendedFamilyField{20, 8};

constexpr auto kEBX = &CpuIdRegisters::ebx;
constexpr auto kECX = &CpuIdRegisters::ecx;
constexpr auto kEDX = &CpuIdRegisters::edx;

// Negative indexes become large ones.
constexpr size_t IndexOf(QelCpuFeature feature)
{
    return static_cast<uint32_t>(feature);
}

constexpr QelCpuFlags FlagsOf(std::initializer_list<QelCpuFeature> features)
{
    uint64_t bits = 0;
    for (const QelCpuFeature feature : features)
        bits |= uint64_t{1} << IndexOf(feature);
    return bits;
}

struct FeatureRow {
    const char* name;
    uint32_t leaf;
    uint32_t CpuIdRegisters::* word;
    uint32_t bit;
    QelCpuFlags needs = {}; // what else the processor must claim; these don't chain
};

// In the order of QelCpuFeature.
constexpr FeatureRow kFeatureRows[]{
    {"MMX", kBasicLeaf, kEDX, 23},
    {"3DNow!+", kExtendedLeaf, kEDX, 30},
    {"SSE", kBasicLeaf, kEDX, 25},
    {"SSE2", kBasicLeaf, kEDX, 26, FlagsOf({SSE})},
    {"SSE3", kBasicLeaf, kECX, 0, FlagsOf({SSE2})},
    {"SSSE3", kBasicLeaf, kECX, 9, FlagsOf({SSE3})},
    {"SSE4A", kExtendedLeaf, kECX, 6, FlagsOf({SSE3})},
    {"SSE4.1", kBasicLeaf, kECX, 19, FlagsOf({SSSE3})},
    {"SSE4.2", kBasicLeaf, kECX, 20, FlagsOf({SSE41})},
    {"AVX", kBasicLeaf, kECX, 28, FlagsOf({SSE2})},
    {"XOP", kExtendedLeaf, kECX, 11, FlagsOf({AVX})},
    {"FMA4", kExtendedLeaf, kECX, 16, FlagsOf({AVX})},
    {"F16C", kBasicLeaf, kECX, 29, FlagsOf({AVX})},
    {"FMA", kBasicLeaf, kECX, 12, FlagsOf({AVX})},
    {"AVX2", kStructuredLeaf, kEBX, 5, FlagsOf({AVX})},
    {"AVX512F", kStructuredLeaf, kEBX, 16, FlagsOf({AVX, AVX2})},
    {"AVX512CD", kStructuredLeaf, kEBX, 28, FlagsOf({AVX512F})},
    {"AVX512DQ", kStructuredLeaf, kEBX, 17, FlagsOf({AVX512F, AVX512CD})},
    {"AVX512VL", kStructuredLeaf, kEBX, 31, FlagsOf({AVX512F, AVX512DQ})},
    {"AVX512BW", kStructuredLeaf, kEBX, 30, FlagsOf({AVX512F, AVX512VL})},
    {"AVX512IFMA", kStructuredLeaf, kEBX, 21, FlagsOf({AVX512F, AVX512BW})},
    {"AVX512VBMI", kStructuredLeaf, kECX, 1, FlagsOf({AVX512F, AVX512IFMA})},
    {"AVX512VBMI2", kStructuredLeaf, kECX, 6, FlagsOf({AVX512F, AVX512VBMI})},
    {"AVX512VNNI", kStructuredLeaf, kECX, 11, FlagsOf({AVX512F, AVX512VBMI2})},
    {"AVX512BITALG", kStructuredLeaf, kECX, 12, FlagsOf({AVX512F, AVX512VNNI})},
    {"AVX512VPOPCNTDQ", kStructuredLeaf, kECX, 14, FlagsOf({AVX512F, AVX512CD})},
    {"AVX512ER", kStructuredLeaf, kEBX, 27, FlagsOf({AVX512F, AVX512CD})},
    {"AVX512PF", kStructuredLeaf, kEBX, 26, FlagsOf({AVX512F, AVX512ER})},
    {"AVX5124FMAPS", kStructuredLeaf, kEDX, 3, FlagsOf({AVX512F, AVX512PF})},
    {"AVX5124VNNIW", kStructuredLeaf, kEDX, 2, FlagsOf({AVX512F, AVX5124FMAPS})},
    {"UAL", kExtendedLeaf, kECX, 7},
    {"RDTSCP", kExtendedLeaf, kEDX, 27},
    {"CLMUL", kBasicLeaf, kECX, 1},
    {"AES", kBasicLeaf, kECX, 25},
    {"SHA", kStructuredLeaf, kEBX, 29},
    {"RDRAND", kBasicLeaf, kECX, 30},
    {"RDSEED", kStructuredLeaf, kEBX, 18},
    {"POPCNT", kBasicLeaf, kECX, 23},
    {"ABM", kExtendedLeaf, kECX, 5},
    {"TBM", kExtendedLeaf, kECX, 21},
    {"BMI", kStructuredLeaf, kEBX, 3},
    {"BMI2", kStructuredLeaf, kEBX, 8, FlagsOf({BMI})},
    {"ADX", kStructuredLeaf, kEBX, 19},
    {"MOVBE", kBasicLeaf, kECX, 22},
};
static_assert(std::size(kFeatureRows) == kQelCpuFeatureCount);

bool HasFlag(const QelCpuFlags& flags, QelCpuFeature feature)
{
    return IndexOf(feature) < flags.size() && flags[IndexOf(feature)];
}

bool HasLeaf(const QelProcessor& processor, uint32_t leaf)
{
    const uint32_t last = processor.cpuId(leaf >= kExtendedRangeLeaf ? kExtendedRangeLeaf : kVendorLeaf).eax;
    return static_cast<int32_t>(last) >= static_cast<int32_t>(leaf);
}

QelCpuFlags ReadFlagsOfLeaf(const QelProcessor& processor, uint32_t leaf)
{
    QelCpuFlags flags;
    if (!HasLeaf(processor, leaf)) return flags;
    const CpuIdRegisters registers = processor.cpuId(leaf);
    for (size_t i = 0; i < flags.size(); ++i) {
        const FeatureRow& row = kFeatureRows[i];
        flags[i] = row.leaf == leaf && BitField{row.bit, 1}.In(registers.*row.word) != 0;
    }
    return flags;
}

// Wide registers are of no use unless the system saves them when it switches threads.
void DropUnsavedFeatures(const QelProcessor& processor, QelCpuFlags& flags)
{
    const bool savesState = BitField{kSystemSavesStateBit, 1}.In(processor.cpuId(kBasicLeaf).ecx) != 0;
    const uint64_t saved = savesState && HasFlag(flags, AVX) ? processor.savedState() : 0;
    if ((saved & kSavesAVXState) != kSavesAVXState) flags.reset(IndexOf(AVX));
    if ((saved & kSavesAVX512State) != kSavesAVX512State) flags.reset(IndexOf(AVX512F));
}

// Up to the first NUL.
template <class Words>
CQelString TextInRegisters(const Words& words)
{
    return std::string_view(reinterpret_cast<const char*>(&words), sizeof words);
}

CQelString ReadBrand(const QelProcessor& processor)
{
    if (!HasLeaf(processor, kBrandLeaves.back())) return {};
    std::array<CpuIdRegisters, kBrandLeaves.size()> words;
    std::ranges::transform(kBrandLeaves, words.begin(), processor.cpuId);
    return TextInRegisters(words);
}

QelCpuFlags FlagsNamedIn(CQelString names)
{
    QelCpuFlags flags;
    for (CQelString name; names.ExtractToken(" ", name);) {
        name.Trim();
        for (size_t i = 0; i < flags.size(); ++i)
            if (name.EqualsNoCase(kFeatureRows[i].name)) flags.set(i);
    }
    return flags;
}

CQelString NamesOfFlags(const QelCpuFlags& flags)
{
    CQelString names;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) names += CQelString(kFeatureRows[i].name) + " ";
    return names.Trimmed();
}

} // namespace

QelCpuProbe QueryCpuId(const QelProcessor& processor)
{
    const CpuIdRegisters vendor = processor.cpuId(kVendorLeaf);
    QelCpuProbe probe{.vendor = TextInRegisters(std::array{vendor.ebx, vendor.edx, vendor.ecx})};
    if (!HasLeaf(processor, kBasicLeaf)) return probe;

    probe.signature = processor.cpuId(kBasicLeaf).eax;
    probe.brand = ReadBrand(processor);
    for (const uint32_t leaf : {kBasicLeaf, kStructuredLeaf, kExtendedLeaf})
        probe.flags |= ReadFlagsOfLeaf(processor, leaf);
    DropUnsavedFeatures(processor, probe.flags);
    return probe;
}

CQelCpuFeatures& CQelCpuFeatures::GetInstance()
{
    static CQelCpuFeatures instance;
    return instance;
}

CQelCpuFeatures::CQelCpuFeatures(QelCpuProbe probe)
    : mProbe(std::move(probe)),
      mDetected(Detect(mProbe.flags)),
      mEnabled(mDetected),
      mEnabledSecond(mDetected)
{
    while (mProbe.brand.ReplaceAll("  ", " ")) {
    }
}

QelCpuFlags CQelCpuFeatures::Detect(const QelCpuFlags& claimed)
{
    QelCpuFlags detected;
    for (size_t i = 0; i < detected.size(); ++i)
        detected[i] = claimed[i] && (kFeatureRows[i].needs & ~claimed).none();
    return detected;
}

bool CQelCpuFeatures::Claims(QelCpuFeature feature) const
{
    return HasFlag(mProbe.flags, feature);
}

bool CQelCpuFeatures::IsDetected(QelCpuFeature feature) const
{
    return HasFlag(mDetected, feature);
}

bool CQelCpuFeatures::IsEnabled(QelCpuFeature feature) const
{
    return HasFlag(mEnabled, feature);
}

bool CQelCpuFeatures::IsEnabledSecond(QelCpuFeature feature) const
{
    return HasFlag(mEnabledSecond, feature);
}

void CQelCpuFeatures::Restrict(const CQelString& names)
{
    mEnabled = mDetected & FlagsNamedIn(names);
}

void CQelCpuFeatures::RestrictSecond(const CQelString& names)
{
    mEnabledSecond = mDetected & FlagsNamedIn(names);
}

bool CQelCpuFeatures::SetEnabled(QelCpuFeature feature, bool enabled)
{
    if (!IsDetected(feature)) return false;
    mEnabled.set(IndexOf(feature), enabled);
    mEnabledSecond.set(IndexOf(feature), enabled);
    return true;
}

CQelString CQelCpuFeatures::GetEnabledNames() const
{
    return NamesOfFlags(mEnabled);
}

CQelString CQelCpuFeatures::GetEnabledNamesSecond() const
{
    return NamesOfFlags(mEnabledSecond);
}

const CQelString& CQelCpuFeatures::GetFeatureName(QelCpuFeature feature)
{
    static const auto kNames = [] {
        std::array<CQelString, kQelCpuFeatureCount> names;
        std::ranges::transform(kFeatureRows, names.begin(), &FeatureRow::name);
        return names;
    }();
    return IndexOf(feature) < kNames.size() ? kNames[IndexOf(feature)] : CQelString::GetEmpty();
}

uint32_t CQelCpuFeatures::GetFamily() const
{
    return kExtendedFamilyField.In(GetSignature()) + kFamilyField.In(GetSignature());
}

uint32_t CQelCpuFeatures::GetModel() const
{
    return (kExtendedModelField.In(GetSignature()) << kModelField.width) + kModelField.In(GetSignature());
}

uint32_t CQelCpuFeatures::GetStepping() const
{
    return kSteppingField.In(GetSignature());
}

bool CQelCpuFeatures::HasSSSE3OrSSE4A() const
{
    return Claims(SSSE3) || Claims(SSE4A);
}

bool CQelCpuFeatures::IsSSSE3Only() const
{
    return Claims(SSSE3) && LacksSSE41AndSSE4A();
}

bool CQelCpuFeatures::LacksSSE41AndSSE4A() const
{
    return !Claims(SSE41) && !Claims(SSE4A);
}

bool CQelCpuFeatures::HasXOPAndFMA4OrRdRandWithoutAVX() const
{
    return (Claims(XOP) && Claims(FMA4)) || (Claims(RDRAND) && !Claims(AVX));
}

bool CQelCpuFeatures::IsFamily21FMAWithoutAVX2() const
{
    constexpr uint32_t kFamily = 21;
    constexpr uint32_t kEarlyModel = 2;
    constexpr uint32_t kLaterModels = 1; // as the extended model: 16 to 31
    const bool modelFits =
        GetModel() == kEarlyModel || kExtendedModelField.In(GetSignature()) == kLaterModels;
    return GetFamily() == kFamily && modelFits && Claims(SSE4A) && Claims(XOP) && Claims(FMA4) &&
           Claims(FMA) && !Claims(AVX2);
}
