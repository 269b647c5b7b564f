// The user's preferences.
#pragma once

#include <zebcore/Config.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Kls {

inline constexpr char kPrefsEnableh264Acceleration[] = "Prefs.EnableH264Acceleration";

using StoredValue = std::variant<bool, int32_t, std::string>;

class exSerializeableTypeMismatch : public zebcore::config::HostError {
public:
    static constexpr uint32_t kCode = 0xf865001e;

    exSerializeableTypeMismatch() : HostError("SerializeableTypeMismatch") {}
};

class IProperties {
public:
    static const IProperties& Preferences();

    virtual std::optional<StoredValue> Find(std::string_view key) const = 0;

protected:
    ~IProperties() = default;
};

// The stored value of a key, or else the default. Throws when what is stored has another type.
template <typename T>
T SerializeableValue(const IProperties& properties, std::string_view key, T defaultValue)
{
    const std::optional<StoredValue> stored = properties.Find(key);
    if (!stored) return defaultValue;
    if (!std::holds_alternative<T>(*stored)) throw exSerializeableTypeMismatch();
    return std::get<T>(*stored);
}

} // namespace Kls
