// Lets a thread wait for the outcome of background work without polling. All such work runs on executors, so
// once they are idle, what hasn't happened never will.
#pragma once

#include <functional>

namespace Host {

// Returns as soon as the condition holds, or when no executor has a task left; answers whether it holds.
bool WaitWhileBusy(const std::function<bool()>& condition);

inline void WaitUntilIdle()
{
    WaitWhileBusy([] { return false; });
}

// Has every waiter test its condition again.
void NotifyProgress();

// For the executors: a task was posted, or has run and been destroyed.
void BeginActivity();
void EndActivity();

} // namespace Host
