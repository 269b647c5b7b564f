// A process-wide value that any thread may read while another replaces it.
#pragma once

#include <mutex>

namespace Importer {

template <typename Value>
class Guarded {
public:
    void Set(const Value& value)
    {
        const std::scoped_lock lock(mMutex);
        mValue = value;
    }

    Value Get() const
    {
        const std::scoped_lock lock(mMutex);
        return mValue;
    }

private:
    mutable std::mutex mMutex;
    Value mValue{};
};

} // namespace Importer
