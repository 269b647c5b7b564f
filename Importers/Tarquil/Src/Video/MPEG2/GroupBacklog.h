// The groups that have been read and wait for the decoder. Each holds its pictures and a group buffer until
// it is decoded, so a request reads its group only when few enough are waiting: memory then stays flat
// however far ahead the host asks, and a request that is read later is more often answered by the cache.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace Tarquil {

class GroupBacklog {
public:
    // One group's place, given back when it goes.
    class Place {
    public:
        Place() = default;
        explicit Place(GroupBacklog& backlog) : mBacklog(&backlog) {}
        Place(Place&& other) noexcept : mBacklog(std::exchange(other.mBacklog, nullptr)) {}
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        ~Place() { Release(); }

        explicit operator bool() const { return mBacklog != nullptr; }
        void Release();

    private:
        GroupBacklog* mBacklog = nullptr;
    };

    explicit GroupBacklog(int places) : mFree(places) {}

    // Waits for a place; none when the request is given up meanwhile, which TellGivenUp must then follow.
    Place Take(const std::function<bool()>& isGivenUp);
    // Has the requests that wait ask again whether they are given up.
    void TellGivenUp();

private:
    void GiveBack();

    std::mutex mMutex;
    std::condition_variable mChanged;
    int mFree;
};

} // namespace Tarquil
