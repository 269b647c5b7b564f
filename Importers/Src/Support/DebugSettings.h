// Tunables from the host's debug-settings database. A default serves only for a key without an entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace Importer {

// True only for exactly "true".
bool GetDebugDatabaseBool(std::string_view key, bool defaultValue);

// An optional minus sign and the digits after it; 0 when there are none or they overflow.
int32_t GetDebugDatabaseInt(std::string_view key, int32_t defaultValue);

// A flag that is worked out again only when the counter it depends on has moved.
class CountedFlag {
public:
    bool Get(uint32_t changeCount, const auto& compute)
    {
        const uint64_t stamp = (uint64_t{changeCount} + 1) << 1;
        uint64_t state = mState.load(std::memory_order_relaxed);
        if ((state & ~kValueBit) != stamp) {
            state = stamp | (compute() ? kValueBit : 0);
            mState.store(state, std::memory_order_relaxed);
        }
        return state & kValueBit;
    }

private:
    static constexpr uint64_t kValueBit = 1;

    // One word, so that no thread pairs a value with another value's count.
    std::atomic<uint64_t> mState = 0;
};

// For a setting that is asked for often: read again only after the database has changed.
class CachedBoolSetting {
public:
    constexpr CachedBoolSetting(std::string_view key, bool defaultValue) : mKey(key), mDefault(defaultValue)
    {}

    bool Get();

private:
    std::string_view mKey;
    bool mDefault;
    CountedFlag mValue;
};

} // namespace Importer
