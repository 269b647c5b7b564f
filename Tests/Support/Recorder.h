// Collects the events of one of the host's broadcasts: Recorder reads(Host::FileReads()).
#pragma once

#include "Broadcast.h"

#include <vector>

namespace Testing {

template <typename Event>
class Recorder {
public:
    explicit Recorder(Host::Broadcast<Event>& source)
        : mListener(source, [this](const Event& event) {
              const std::scoped_lock lock(mMutex);
              mEvents.push_back(event);
          })
    {}

    std::vector<Event> Events() const
    {
        const std::scoped_lock lock(mMutex);
        return mEvents;
    }

private:
    mutable std::mutex mMutex;
    std::vector<Event> mEvents;
    typename Host::Broadcast<Event>::Listener mListener;
};

} // namespace Testing
