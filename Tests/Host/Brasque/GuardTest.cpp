#ifndef TARQUIL_SANITIZED

#include "CodedClip.h"

#include <Windows/StructuredExceptions.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>

#include <unistd.h>

using namespace Windows;
using namespace Testing;

namespace {

const uint8_t* Unmapped()
{
    return reinterpret_cast<const uint8_t*>(4096);
}

void Fault()
{
    std::ignore = +*static_cast<const volatile uint8_t*>(Unmapped());
}

class Filters {
public:
    std::function<int32_t(ExceptionCode)> Answering(int32_t answer)
    {
        return [this, answer](ExceptionCode code) {
            seen.push_back(code);
            return answer;
        };
    }

    std::vector<ExceptionCode> seen;
};

// Stands for a handler that another library installed before the first guard ran: it recovers from the faults
// that it expects and lets other signals pass.
volatile sig_atomic_t gEarlierHeard = 0;
volatile sig_atomic_t gEarlierPassed = 0;
sigjmp_buf* volatile gEarlierRecovery = nullptr;

void EarlierHandler(int)
{
    gEarlierHeard = gEarlierHeard + 1;
    if (gEarlierRecovery) siglongjmp(*gEarlierRecovery, 1);
    gEarlierPassed = gEarlierPassed + 1;
    constexpr int kGuardLostItsHandler = 3; // a guarded fault came here, and would come again for ever
    if (gEarlierPassed > 1) _exit(kGuardLostItsHandler);
}

// True when the earlier handler recovered from a fault in the work.
bool RecoveredByEarlierHandler(const std::function<void()>& work)
{
    sigjmp_buf recovery;
    const bool hasRecovered = sigsetjmp(recovery, 1) != 0;
    if (!hasRecovered) {
        gEarlierRecovery = &recovery;
        work();
    }
    gEarlierRecovery = nullptr;
    return hasRecovered;
}

// Exits with 0 when every guarded fault was caught, around a fault outside the guards, a signal that was sent
// and a fault that every guard declined, all of which went to the earlier handler.
[[noreturn]] void FaultInsideAndOutsideInTurn()
{
    struct sigaction earlier{};
    earlier.sa_handler = EarlierHandler;
    earlier.sa_flags = SA_NODEFER;
    sigaction(SIGSEGV, &earlier, nullptr);

    Filters filters;
    const auto accept = filters.Answering(kExceptionExecuteHandler);
    const auto decline = filters.Answering(kExceptionContinueSearch);
    bool isCaught = !TryExcept(Fault, accept);
    bool isHeard = RecoveredByEarlierHandler(Fault);
    isCaught = !TryExcept(Fault, accept) && isCaught;
    raise(SIGSEGV);
    isCaught = !TryExcept(Fault, accept) && isCaught;
    isHeard = RecoveredByEarlierHandler([&] { std::ignore = TryExcept(Fault, decline); }) && isHeard;
    isCaught = !TryExcept(Fault, accept) && !TryExcept(Fault, accept) && isCaught;
    _exit(isCaught && isHeard && gEarlierHeard == 3 && gEarlierPassed == 1 ? 0 : 1);
}

} // namespace

TEST(GuardDeathTest, FaultsThatAnEarlierHandlerHearsLeaveTheGuardsCatching)
{
    // In a process of its own, so that the earlier handler is there before the first guard.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FaultInsideAndOutsideInTurn(), testing::ExitedWithCode(0), "");
}

TEST(Guard, TheInnermostGuardWhoseFilterAcceptsTakesEachFailure)
{
    Filters filters;
    const auto accept = filters.Answering(kExceptionExecuteHandler);
    const auto decline = filters.Answering(kExceptionContinueSearch);
    EXPECT_TRUE(TryExcept(
        [&] {
            EXPECT_FALSE(TryExcept(Fault, accept));
            EXPECT_FALSE(TryExcept([] { throw 1; }, accept));
            EXPECT_FALSE(TryExcept([] { __builtin_trap(); }, accept));
        },
        accept));
    EXPECT_EQ(filters.seen, (std::vector{kAccessViolation, kCppException, kIllegalInstruction}));

    filters.seen.clear();
    EXPECT_FALSE(TryExcept(
        [&] {
            EXPECT_TRUE(TryExcept([] {}, accept));
            std::ignore = TryExcept(Fault, decline);
            ADD_FAILURE() << "the declined fault came back";
        },
        accept));
    EXPECT_THROW(std::ignore = TryExcept([] { throw 1; }, decline), int);
    EXPECT_EQ(filters.seen, (std::vector{kAccessViolation, kAccessViolation, kCppException}));
}

TEST(GuardDeathTest, AFaultOutsideAGuardOrDeclinedByAllStillEndsTheProgram)
{
    Filters filters;
    EXPECT_FALSE(TryExcept(Fault, filters.Answering(kExceptionExecuteHandler)));
    EXPECT_EXIT(Fault(), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(std::ignore = TryExcept(Fault, filters.Answering(kExceptionContinueSearch)),
                testing::KilledBySignal(SIGSEGV), "");
}

TEST(Guard, ADecompressorWorksAgainAfterAFault)
{
    Filters filters;
    const CodedClip clip("guard", "64x48", "-c:v prores_ks -pix_fmt yuv422p10le", "null", 1);
    const auto decompressor = clip.Begin("apcn"_fourcc);
    const FrameFormat format{64, 48, Pixels::kV210_601};
    Qpix none = nullptr;
    EXPECT_FALSE(
        TryExcept([&] { decompressor->DecompressPixels({{Unmapped(), 1000}, true}, format, none, {}); },
                  filters.Answering(kExceptionExecuteHandler)));
    EXPECT_EQ(Decode(*decompressor, clip.samples[0], format).value().bytes, clip.Expected("-c:v v210")[0]);
}

#endif
