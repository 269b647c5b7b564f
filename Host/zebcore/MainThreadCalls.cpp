/*
 * Passes functions from any thread to the main thread through a locked list and an eventfd. The
 * main thread can watch MainThreadCallSignal's descriptor and, once it is readable, run what waits
 * with RunMainThreadCalls.
 */
#include "MainThreadCalls.h"

#include <zebcore/MainThread.h>

#include <sys/eventfd.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct WaitingCalls {
    const int signal = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::mutex mutex;
    std::vector<std::function<void()>> functions;
};

WaitingCalls& TheWaitingCalls()
{
    // Never destroyed, so that threads still running at exit can go on posting.
    static auto& calls = *new WaitingCalls;
    return calls;
}

std::vector<std::function<void()>> TakeWaitingCalls()
{
    WaitingCalls& calls = TheWaitingCalls();
    const std::scoped_lock lock(calls.mutex);
    eventfd_t count = 0;
    // Resets the signal under the lock that guards the list, so a later call signals anew and none
    // is left waiting unannounced.
    eventfd_read(calls.signal, &count);
    return std::exchange(calls.functions, {});
}

} // namespace

void zebcore::threads::CallFromMainThread(std::function<void()> function, int32_t /*priority*/,
                                          bool /*duringModalLoop*/)
{
    WaitingCalls& calls = TheWaitingCalls();
    const std::scoped_lock lock(calls.mutex);
    calls.functions.push_back(std::move(function));
    eventfd_write(calls.signal, 1);
}

int Host::MainThreadCallSignal()
{
    return TheWaitingCalls().signal;
}

void Host::RunMainThreadCalls()
{
    // The lock is already released here, so a function may post another call, which waits for the
    // next round.
    for (const auto& function : TakeWaitingCalls())
        function();
}
