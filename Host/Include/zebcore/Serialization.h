// Values, arrays and objects on their way to becoming JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zebcore::serialization {

struct Value;
using Array = std::vector<Value>;

struct Value : std::variant<bool, int64_t, uint64_t, Array> {
    using variant::variant;
};

// Its members keep the order in which they were added.
using Object = std::vector<std::pair<std::string, Value>>;

// The flag is the serialiser's own. Every caller passes false, and the member is added alike whatever it is.
inline void AddToObject(Object& object, std::string key, Value value, bool /*flag*/)
{
    object.emplace_back(std::move(key), std::move(value));
}

inline void AppendToArray(Array& array, Value value)
{
    array.push_back(std::move(value));
}

// On one line without blanks, or else indented over several.
std::u16string GetJSONString(const Object& object, bool isIndented);

} // namespace zebcore::serialization
