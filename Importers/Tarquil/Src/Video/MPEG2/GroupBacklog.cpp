#include "GroupBacklog.h"

#include <chrono>

namespace Tarquil {

namespace {

// A request that is cancelled while it waits is told so only by its flag.
constexpr std::chrono::milliseconds kCancelPoll{5};

} // namespace

GroupBacklog::Place& GroupBacklog::Place::operator=(Place&& other) noexcept
{
    if (this != &other) {
        Release();
        mBacklog = std::exchange(other.mBacklog, nullptr);
    }
    return *this;
}

void GroupBacklog::Place::Release()
{
    if (mBacklog) std::exchange(mBacklog, nullptr)->GiveBack();
}

GroupBacklog::Place GroupBacklog::Take(const std::function<bool()>& isGivenUp)
{
    std::unique_lock lock(mMutex);
    while (mFree == 0) {
        if (isGivenUp()) return {};
        mFreed.wait_for(lock, kCancelPoll);
    }
    --mFree;
    return Place(*this);
}

void GroupBacklog::GiveBack()
{
    {
        const std::scoped_lock lock(mMutex);
        ++mFree;
    }
    mFreed.notify_one();
}

} // namespace Tarquil
