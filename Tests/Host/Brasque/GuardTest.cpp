#ifndef TARQUIL_SANITIZED

#include "CodedClip.h"

#include <Brasque/Guard.h>

#include <gtest/gtest.h>

#include <csignal>

using namespace Brasque;
using namespace Testing;

namespace {

const zebcore::debug::SourceSite kSite{"GuardTest", 1, "Work"};

const uint8_t* Unmapped()
{
    return reinterpret_cast<const uint8_t*>(4096);
}

void Fault()
{
    std::ignore = +*static_cast<const volatile uint8_t*>(Unmapped());
}

} // namespace

TEST(Guard, TheInnermostGuardTakesEachFailure)
{
    EXPECT_TRUE(RunGuarded(kSite, [] {
        EXPECT_FALSE(RunGuarded(kSite, Fault));
        EXPECT_FALSE(RunGuarded(kSite, [] { throw 1; }));
        EXPECT_FALSE(RunGuarded(kSite, [] { __builtin_trap(); }));
    }));
    EXPECT_FALSE(RunGuarded(kSite, [] {
        EXPECT_TRUE(RunGuarded(kSite, [] {}));
        Fault();
    }));
}

TEST(GuardDeathTest, AFaultOutsideAGuardStillEndsTheProgram)
{
    EXPECT_FALSE(RunGuarded(kSite, Fault));
    EXPECT_EXIT(Fault(), testing::KilledBySignal(SIGSEGV), "");
}

TEST(Guard, ADecompressorWorksAgainAfterAFault)
{
    const CodedClip clip("guard", "64x48", "-c:v prores_ks -pix_fmt yuv422p10le", "null", 1);
    const auto decompressor = clip.Begin("apcn"_fourcc);
    const FrameFormat format{64, 48, Pixels::kV210_601};
    Qpix none = nullptr;
    EXPECT_FALSE(RunGuarded(
        kSite, [&] { decompressor->DecompressPixels({{Unmapped(), 1000}, true}, format, none, {}); }));
    EXPECT_EQ(Decode(*decompressor, clip.samples[0], format).value().bytes, clip.Expected("-c:v v210")[0]);
}

#endif
