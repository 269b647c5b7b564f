/*
 * Answers preference lookups from the configuration record; it knows one key and reports every
 * other as not set.
 */
#include <Keelson/Preferences.h>

#include "HostConfiguration.h"

namespace Kls {
namespace {

class ConfiguredPreferences final : public IProperties {
public:
    std::optional<StoredValue> Find(std::string_view key) const override
    {
        if (key != kPrefsEnableh264Acceleration) return std::nullopt;
        // Looked up on each call, so changes to the record show.
        return Host::GetConfiguration().h264AccelerationPreference;
    }
};

} // namespace

const IProperties& IProperties::Preferences()
{
    static const ConfiguredPreferences preferences;
    return preferences;
}

} // namespace Kls
