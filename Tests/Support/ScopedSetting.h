// Switches a debug setting away from its default for as long as it lives. The default of a number must be 0.
#pragma once

#include <zebcore/Debug.h>

namespace Testing {

class ScopedSetting {
public:
    ScopedSetting(std::string_view key, bool value) : mKey(key), mDefault(value ? "false" : "true")
    {
        Store(value ? "true" : "false");
    }
    ScopedSetting(std::string_view key, int32_t value) : mKey(key), mDefault("0")
    {
        Store(std::to_string(value));
    }
    ~ScopedSetting() { Store(mDefault); }

private:
    void Store(std::string_view text) const
    {
        zebcore::debug::DebugDatabase::Instance().SetEntry(mKey, text);
    }

    std::string mKey;
    std::string_view mDefault;
};

} // namespace Testing
