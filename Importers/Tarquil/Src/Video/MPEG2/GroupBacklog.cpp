#include "GroupBacklog.h"

namespace Tarquil {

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
    mChanged.wait(lock, [&] { return mFree > 0 || isGivenUp(); });
    if (mFree == 0) return {};
    --mFree;
    return Place(*this);
}

void GroupBacklog::TellGivenUp()
{
    {
        // A request that has just found itself not given up is waiting once this is taken.
        const std::scoped_lock lock(mMutex);
    }
    mChanged.notify_all();
}

void GroupBacklog::GiveBack()
{
    {
        const std::scoped_lock lock(mMutex);
        ++mFree;
    }
    mChanged.notify_one();
}

} // namespace Tarquil
