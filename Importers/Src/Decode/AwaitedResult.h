// Lets a thread wait for what a completion is told on another. The completion may outlive the wait.
#pragma once

#include <zebcore/Threads.h>

#include <optional>

namespace Importer {

template <typename Result>
class AwaitedResult {
public:
    // To be called at most once.
    auto Completion() const
    {
        return [shared = mShared](const Result& result) {
            shared->result = result;
            shared->gate.Open();
        };
    }

    // Nothing when the gate's time-out passes first.
    std::optional<Result> Wait() const
    {
        if (!mShared->gate.Wait()) return std::nullopt;
        return mShared->result;
    }

private:
    struct Shared {
        zebcore::threads::OpenOnceGate gate;
        Result result{};
    };

    std::shared_ptr<Shared> mShared = std::make_shared<Shared>();
};

} // namespace Importer
