#include "Activity.h"

#include <atomic>
#include <cstdint>

namespace Host {

namespace {

constinit std::atomic<int64_t> gUnfinishedTasks = 0;
constinit std::atomic<uint32_t> gProgressCount = 0;

} // namespace

bool WaitWhileBusy(const std::function<bool()>& condition)
{
    for (;;) {
        // Both are read first, so that nothing which happens during the test is missed.
        const uint32_t progress = gProgressCount;
        const bool wasIdle = gUnfinishedTasks == 0;
        if (condition()) return true;
        if (wasIdle) return false;
        gProgressCount.wait(progress);
    }
}

void NotifyProgress()
{
    ++gProgressCount;
    gProgressCount.notify_all();
}

void BeginActivity()
{
    ++gUnfinishedTasks;
}

void EndActivity()
{
    if (--gUnfinishedTasks == 0) NotifyProgress();
}

} // namespace Host
