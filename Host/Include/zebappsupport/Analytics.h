// Events that tell the application how its features are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zebappsupport::analytics {

enum class ErrorPolicy : int32_t { Ignore = 0 };
enum class Privacy : int32_t { Public = 0 };

struct KwrData {
    std::string group;
    std::string name;
    std::string value;
    Privacy privacy{};

    bool operator==(const KwrData&) const = default;
};

struct KwrEvent {
    // The values that stand for "doesn't apply" and for "can't be told".
    static std::string GetKwrDataNoneMagicValue() { return "(none)"; }
    static std::string GetKwrDataUnknownMagicValue() { return "(unknown)"; }

    void AddKwrData(std::string group, std::string name, std::string value, Privacy privacy = {})
    {
        data.push_back({std::move(group), std::move(name), std::move(value), privacy});
    }

    std::string category;
    std::string subcategory;
    std::string action;
    std::string subject;
    ErrorPolicy errorPolicy{};
    std::vector<KwrData> data{};

    bool operator==(const KwrEvent&) const = default;
};

namespace KwrUsageLogger {

void LogEvent(const KwrEvent& event);

} // namespace KwrUsageLogger
} // namespace zebappsupport::analytics
