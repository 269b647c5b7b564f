#include <Windows/StructuredExceptions.h>

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace Windows {
namespace {

#ifdef TARQUIL_SANITIZED
constexpr bool kGuardsCatch = false;
#else
constexpr bool kGuardsCatch = true;
#endif

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

struct sigaction gEarlierActions[NSIG];

// Not the default model, under which a thread's first access may allocate, as a signal handler must not.
[[gnu::tls_model("initial-exec")]] thread_local sigjmp_buf* gInnermostGuard = nullptr;

// A fault outside any guard, or a signal that someone sent, goes to whoever had it before us. Our handler
// stays in place, so that the guards still catch the faults that come after.
void OnFault(int signal, siginfo_t* info, void* context)
{
    const bool isFromProcessor = info->si_code > 0;
    if (gInnermostGuard && isFromProcessor) siglongjmp(*gInnermostGuard, signal);
    const struct sigaction& earlier = gEarlierActions[signal];
    if (earlier.sa_flags & SA_SIGINFO) return earlier.sa_sigaction(signal, info, context);
    if (earlier.sa_handler == SIG_IGN && !isFromProcessor) return;
    if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) return earlier.sa_handler(signal);
    // What is left ends the process: the default action, or a processor fault, which the system won't let
    // anyone ignore once the instruction runs again.
    sigaction(signal, &earlier, nullptr);
    if (!isFromProcessor) raise(signal);
}

// The signal isn't blocked in the handler, so a jump out of it needn't restore the mask, nor a guard save it.
void InstallFaultHandlers()
{
    struct sigaction action{};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (const int signal : kFaultSignals)
        sigaction(signal, &action, &gEarlierActions[signal]);
}

class GuardScope {
public:
    explicit GuardScope(sigjmp_buf& target) : mOuter(gInnermostGuard) { gInnermostGuard = &target; }
    ~GuardScope() { gInnermostGuard = mOuter; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    sigjmp_buf* mOuter;
};

// The signal that ended the work, or 0.
int RunUntilFault(const std::function<void()>& work)
{
    static std::once_flag installed;
    std::call_once(installed, InstallFaultHandlers);
    sigjmp_buf target;
    const GuardScope scope(target);
    const int signal = sigsetjmp(target, 0);
    if (signal == 0) work();
    return signal;
}

ExceptionCode CodeOfSignal(int signal)
{
    switch (signal) {
    case SIGFPE: return kIntegerDivideByZero;
    case SIGILL: return kIllegalInstruction;
    default: return kAccessViolation;
    }
}

// A fault that the filter didn't accept goes to the guard outside, or else to whoever had the signal before,
// as a signal that was sent. The work that faulted can't go on, so the program ends if that handler returns;
// one that jumps out of it leaves ours in place.
[[noreturn]] void PassOn(int signal)
{
    if (gInnermostGuard) siglongjmp(*gInnermostGuard, signal);
    raise(signal);
    std::abort();
}

} // namespace

bool TryExcept(const std::function<void()>& work, const std::function<int32_t(ExceptionCode)>& filter)
{
    if (!kGuardsCatch) {
        work();
        return true;
    }
    int signal = 0;
    try {
        signal = RunUntilFault(work);
    } catch (...) {
        if (filter(kCppException) == kExceptionExecuteHandler) return false;
        throw;
    }
    if (signal == 0) return true;
    if (filter(CodeOfSignal(signal)) == kExceptionExecuteHandler) return false;
    PassOn(signal);
}

} // namespace Windows
