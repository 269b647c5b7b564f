// A few typed values by name, as handed to a decompressor when it is set up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace zebcore::proplist {

class PropList {
public:
    using Value = std::variant<bool, int32_t, uint16_t>;

    void Set(std::string_view key, Value value) { mValues.insert_or_assign(std::string(key), value); }

    // Nothing for a missing key or a value of another type.
    template <typename T>
    std::optional<T> Get(std::string_view key) const
    {
        const auto found = mValues.find(key);
        if (found == mValues.end() || !std::holds_alternative<T>(found->second)) return std::nullopt;
        return std::get<T>(found->second);
    }

private:
    std::map<std::string, Value, std::less<>> mValues;
};

} // namespace zebcore::proplist
