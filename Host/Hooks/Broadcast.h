// Tells whoever listens, the driver or a test, of one kind of event in the host.
#pragma once

#include <functional>
#include <list>
#include <mutex>

namespace Host {

template <typename Event>
class Broadcast {
public:
    using Function = std::function<void(const Event&)>;

    // The function runs on the sender's thread, for one event at a time, and never once the listener is gone.
    class Listener {
    public:
        Listener(Broadcast& source, Function function) : mSource(source)
        {
            const std::scoped_lock lock(mSource.mMutex);
            mPlace = mSource.mFunctions.insert(mSource.mFunctions.end(), std::move(function));
        }
        ~Listener()
        {
            const std::scoped_lock lock(mSource.mMutex);
            mSource.mFunctions.erase(mPlace);
        }
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

    private:
        Broadcast& mSource;
        typename std::list<Function>::iterator mPlace;
    };

    [[nodiscard]] Listener Listen(Function function) { return {*this, std::move(function)}; }

    void Send(const Event& event)
    {
        const std::scoped_lock lock(mMutex);
        for (const Function& function : mFunctions)
            function(event);
    }

private:
    std::mutex mMutex;
    std::list<Function> mFunctions;
};

} // namespace Host
