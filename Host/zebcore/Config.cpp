/*
 * Answers configuration calls from the host's own configuration: texts are localized through its
 * translations, and a component counts as initialized when the configuration lists it. Both
 * ThrowError overloads end in a HostError whose UTF-8 message has gone through Lookup; the longer
 * one uses nothing but the key.
 */
#include "HostConfiguration.h"

#include <zebcore/Config.h>
#include <zebcore/Strings.h>

#include <boost/algorithm/string/replace.hpp>

namespace zebcore::config {

namespace {

class ConfiguredLocalizer final : public Localizer {
public:
    std::u16string Lookup(std::string_view key) const override
    {
        // Plain text passes through unchanged, and even a "^n" in it stays as it is.
        if (!key.starts_with("$$$/")) return string::UTF8to16(key);

        // A key may carry its default text: "$$$/App/Save=Save^nnow" is looked up as
        // "$$$/App/Save" and, without a translation, gives "Save", a line break and "now". A key
        // with neither gives an empty text.
        const size_t equals = key.find('=');
        const auto& translations = Host::GetConfiguration().translations;
        std::string text;
        if (const auto found = translations.find(key.substr(0, equals)); found != translations.end())
            text = found->second;
        else if (equals != std::string_view::npos)
            text = key.substr(equals + 1);
        boost::replace_all(text, "^n", "\r\n");
        return string::UTF8to16(text);
    }
};

} // namespace

const Localizer& Localizer::Get()
{
    static const ConfiguredLocalizer localizer;
    return localizer;
}

void ThrowError(std::string_view localizationKey)
{
    throw HostError(string::UTF16to8(Localizer::Get().Lookup(localizationKey)));
}

void ThrowError(int32_t /*level*/, std::string_view localizationKey, int32_t /*group*/, int32_t /*code*/,
                bool /*isInternal*/, std::u16string_view /*replacement1*/,
                std::u16string_view /*replacement2*/, std::u16string_view /*replacement3*/,
                std::u16string_view /*replacement4*/)
{
    ThrowError(localizationKey);
}

void DoThrowNullPtrException(std::string_view typeName)
{
    throw HostError("null pointer to " + std::string(typeName));
}

void ExecuteOnInitializationCompleted(std::string_view component, const std::function<void()>& callback,
                                      const std::function<void()>& /*onError*/)
{
    // The callback runs before this returns or not at all, since nothing is kept for later.
    if (Host::GetConfiguration().initializedComponents.contains(component)) callback();
}

} // namespace zebcore::config
