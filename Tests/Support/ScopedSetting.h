// Switches a boolean debug setting away from its default for as long as it lives.
#pragma once

#include <zebcore/Debug.h>

namespace Testing {

class ScopedSetting {
public:
    ScopedSetting(std::string_view key, bool value) : mKey(key), mValue(value) { Store(mValue); }
    ~ScopedSetting() { Store(!mValue); }

private:
    void Store(bool value) const
    {
        zebcore::debug::DebugDatabase::Instance().SetEntry(mKey, value ? "true" : "false");
    }

    std::string mKey;
    bool mValue;
};

} // namespace Testing
