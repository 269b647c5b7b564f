/*
 * Turns an object of nested values into JSON text by visiting each value, with arrays handled by
 * recursion, and adds the members in the order in which the object yields them.
 */
#include <zebcore/Serialization.h>
#include <zebcore/Strings.h>

#include <nlohmann/json.hpp>

namespace zebcore::serialization {

namespace {

using Json = nlohmann::ordered_json;

struct ToJson {
    Json operator()(auto scalar) const { return scalar; }
    Json operator()(const Array& array) const
    {
        Json elements = Json::array();
        for (const Value& value : array)
            elements.push_back(std::visit(*this, value));
        return elements;
    }
};

} // namespace

std::u16string GetJSONString(const Object& object, bool isIndented)
{
    constexpr int kIndent = 4;
    Json members = Json::object();
    for (const auto& [key, value] : object)
        members[key] = std::visit(ToJson{}, value);
    // dump throws on a string that isn't valid UTF-8.
    return string::UTF8to16(isIndented ? members.dump(kIndent) : members.dump());
}

} // namespace zebcore::serialization
