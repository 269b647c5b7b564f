/*
 * Checks processor feature detection from two sides. Two tests hold what is detected on the
 * running machine against /proc/cpuinfo and the compiler's built-in queries; the others invent a
 * processor, so their results do not depend on the host. Boaster imitates the CPUID instruction
 * and goes through QueryCpuId, which decides what counts as detected, while Claiming skips that
 * step and fills the probe's flags directly.
 */
#include "CQelCpuFeatures.h"
#include "QelTesting.h"

#include <fstream>
#include <map>

namespace {

using enum QelCpuFeature;

// Takes the first matching line, hence the first processor listed, and gives an empty text if
// there is none. The tab keeps "model" from matching "model name", and the value starts two
// characters past the colon, after the blank.
std::string KernelSays(const std::string& field)
{
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.starts_with(field + "\t")) return line.substr(line.find(':') + 2);
    return {};
}

// Claims every feature of the leaves it has.
QelProcessor Boaster(uint32_t lastLeaf, uint64_t savedState)
{
    // Leaf 0 gives the last ordinary leaf and the vendor, 0x80000000 the last extended leaf. Other
    // leaves answer with their feature bits set even when they lie past lastLeaf, so it is up to
    // QueryCpuId to heed the limit.
    const auto cpuId = [=](uint32_t leaf) -> Windows::CpuIdRegisters {
        if (leaf == 0) return {lastLeaf, 0x61616161, 0x63636363, 0x62626262};
        if (leaf == 0x80000000) return {.eax = 0x80000001};
        return {0x00610F23, ~0U, ~0U, ~0U};
    };
    return {cpuId, [=] { return savedState; }};
}

CQelCpuFeatures Claiming(std::initializer_list<QelCpuFeature> features)
{
    QelCpuProbe probe{.signature = 0x00610F23, .brand = " Some  fast    chip"};
    for (const QelCpuFeature feature : features)
        probe.flags.set(size_t(feature));
    return CQelCpuFeatures(probe);
}

// A kernel may leave features off its list, so what is absent is checked against the compiler's runtime.
TEST(CpuFeatures, IncludeAllThatTheKernelLists)
{
    const CQelCpuFeatures features;
    // Blanks at both ends let the first and last flag be found as whole words too, so that " avx "
    // does not hit avx2.
    const std::string flags = " " + KernelSays("flags") + " ";
    // Only features the kernel spells differently need a row; the rest are looked up by the
    // library's own name in lower case.
    const std::map<QelCpuFeature, const char*> kernelNames{{ThreeDNowPlus, "3dnowext"},
                                                           {SSE3, "pni"},
                                                           {SSE41, "sse4_1"},
                                                           {SSE42, "sse4_2"},
                                                           {AVX512VBMI2, "avx512_vbmi2"},
                                                           {AVX512VNNI, "avx512_vnni"},
                                                           {AVX512BITALG, "avx512_bitalg"},
                                                           {AVX512VPOPCNTDQ, "avx512_vpopcntdq"},
                                                           {AVX5124FMAPS, "avx512_4fmaps"},
                                                           {AVX5124VNNIW, "avx512_4vnniw"},
                                                           {UAL, "misalignsse"},
                                                           {CLMUL, "pclmulqdq"},
                                                           {SHA, "sha_ni"},
                                                           {BMI, "bmi1"}};
    for (size_t index = 0; index < kQelCpuFeatureCount; ++index) {
        const auto feature = QelCpuFeature(index);
        // We count VNNI only together with VBMI2.
        if (feature == AVX512VNNI && !features.IsDetected(AVX512VBMI2)) continue;
        CQelString name =
            kernelNames.contains(feature) ? kernelNames.at(feature) : features.GetFeatureName(feature);
        name.MakeLower();
        const bool listed = flags.find((" " + name + " ").View()) != std::string::npos;
        EXPECT_TRUE(features.IsDetected(feature) || !listed) << name.View();
    }
    EXPECT_EQ(features.GetVendor().View(), KernelSays("vendor_id"));
    EXPECT_EQ(std::to_string(features.GetFamily()), KernelSays("cpu family"));
    EXPECT_EQ(std::to_string(features.GetModel()), KernelSays("model"));
}

// Equality fails on a feature wrongly reported as well as on one that was missed.
TEST(CpuFeatures, AgreeWithTheCompilersRuntime)
{
    const std::pair<QelCpuFeature, bool> rows[]{
        {SSE4A, __builtin_cpu_supports("sse4a")},     {XOP, __builtin_cpu_supports("xop")},
        {FMA4, __builtin_cpu_supports("fma4")},       {AVX2, __builtin_cpu_supports("avx2")},
        {AVX512F, __builtin_cpu_supports("avx512f")}, {AVX512VBMI, __builtin_cpu_supports("avx512vbmi")},
        {SHA, __builtin_cpu_supports("sha")},         {RDRAND, __builtin_cpu_supports("rdrnd")},
        {RDSEED, __builtin_cpu_supports("rdseed")},   {ABM, __builtin_cpu_supports("lzcnt")},
        {TBM, __builtin_cpu_supports("tbm")},         {ADX, __builtin_cpu_supports("adx")},
    };
    for (const auto& [feature, supported] : rows)
        EXPECT_EQ(CQelCpuFeatures::GetInstance().IsDetected(feature), supported) << int(feature);
}

TEST(CpuFeatures, WideFeaturesNeedTheSystemToSaveTheirState)
{
    EXPECT_TRUE(QueryCpuId(Boaster(7, 0xE7)).flags.all());

    // 0x07 lacks the bits 0xE0 that AVX-512 state needs. 0xE3 has them but lacks bit 2, the AVX
    // state, without which AVX-512 must go as well.
    const CQelCpuFeatures noAVX512(QueryCpuId(Boaster(7, 0x07)));
    const CQelCpuFeatures noAVX(QueryCpuId(Boaster(7, 0xE3)));
    for (int32_t index = 0; index <= int32_t(MOVBE); ++index) {
        const auto feature = QelCpuFeature(index);
        // Both lines rely on the order of the enumeration: AVX512F to AVX5124VNNIW has to stay one
        // unbroken run, with the features that need only AVX state between AVX and AVX512F.
        EXPECT_EQ(noAVX512.IsDetected(feature), feature < AVX512F || feature > AVX5124VNNIW) << index;
        EXPECT_EQ(noAVX.IsDetected(feature), feature < AVX || feature > AVX5124VNNIW) << index;
    }
}

TEST(CpuFeatures, LeavesBeyondTheLastAreNotRead)
{
    // Leaf 7 would claim AVX2 if it were read, so only respect for the last leaf, 6, keeps it out.
    EXPECT_FALSE(CQelCpuFeatures(QueryCpuId(Boaster(6, 0xE7))).IsDetected(AVX2));
    const QelCpuProbe ancient = QueryCpuId(Boaster(0, 0xE7));
    EXPECT_TRUE(ancient.flags.none());
    // The vendor is put together from ebx, edx and ecx, in that order.
    EXPECT_EQ(ancient.vendor, "aaaabbbbcccc");
}

TEST(CpuFeatures, DescribeTheProcessor)
{
    const CQelCpuFeatures features = Claiming({SSE41, SSE42, SSE4A, XOP, FMA4, FMA});
    EXPECT_EQ(features.GetEnabledNames(), "SSE4.2"); // SSE4.1 is claimed, if not usable
    // Runs of blanks shrink to one, and the leading blank stays.
    EXPECT_EQ(features.GetBrand(), " Some fast chip");
    // Signature 0x00610F23 holds base family 15 plus extended family 6, which is 21; extended
    // model 1 in front of model 2, which is 0x12 or 18; and stepping 3.
    EXPECT_THAT((std::array{features.GetFamily(), features.GetModel(), features.GetStepping()}),
                testing::ElementsAre(21, 18, 3));
    EXPECT_TRUE(features.IsFamily21FMAWithoutAVX2() && features.HasXOPAndFMA4OrRdRandWithoutAVX());
    EXPECT_TRUE(features.HasSSSE3OrSSE4A() && !features.IsSSSE3Only() && Claiming({SSSE3}).IsSSSE3Only());
}

TEST(CpuFeatures, AreNarrowedAndRestoredSetBySet)
{
    CQelCpuFeatures features = Claiming({MMX, SSE, SSE2});
    // Case is ignored, tabs part names as blanks do, and names unclaimed or unknown are passed
    // over. Only the first of two enabled sets is narrowed: the second still has SSE below, while
    // Disable takes MMX out of both.
    features.Restrict("Sse2\t mmx avx2 nonsense");
    EXPECT_EQ(features.GetEnabledNames(), "MMX SSE2");
    EXPECT_TRUE(features.Disable(MMX));
    EXPECT_EQ(features.GetEnabledNamesSecond(), "SSE SSE2");
    EXPECT_TRUE(features.Enable(SSE));
    // Enable brings back only what was detected, and a number such as -1 has to be refused, not
    // used as an index.
    for (const QelCpuFeature absent : {AVX2, QelCpuFeature{-1}, QelCpuFeature{44}})
        EXPECT_FALSE(features.Enable(absent) || features.IsEnabled(absent) || features.Disable(absent));
    EXPECT_EQ(features.GetEnabledNames(), "SSE SSE2");
    EXPECT_EQ(features.GetFeatureName(QelCpuFeature{-1}), "");
}

} // namespace
