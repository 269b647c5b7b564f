/*
 * Shows the settings dialog of a RAW clip and then prints the settings as JSON, in one shape for
 * Canon Cinema RAW Light and another for ProRes RAW. A clip without either kind of settings is
 * refused before any dialog opens. The settings are read for printing through pointers taken from
 * the clip earlier, after the dialog call has returned.
 */
#include "Commands.h"
#include "Output.h"
#include "Refusals.h"
#include "Toolkit.h"

#include <HostSDK/SourceSettings.h>
#include <zebcore/Config.h>

#include <nlohmann/json.hpp>

#include <charconv>

namespace Driver {

namespace {

// 0.1 rather than the 0.10000000149011612 that the float is.
double ShortestDecimal(float value)
{
    std::array<char, 32> text{};
    // Without a precision, to_chars writes the fewest digits that read back as the same float, and
    // those digits are then read as a double.
    const char* end = std::to_chars(text.begin(), text.end(), value).ptr;
    double decimal = value;
    std::from_chars(text.data(), end, decimal);
    return decimal;
}

Json SettingsInfo(const CanonRawSettings& settings)
{
    return {{"format", "Canon Cinema RAW Light"},     {"colorTemperature", settings.colorTemperature},
            {"tint", ShortestDecimal(settings.tint)}, {"exposure", ShortestDecimal(settings.exposure)},
            {"colorSpace", settings.colorSpace},      {"gamma", settings.gamma}};
}

Json SettingsInfo(const ProResRawSettings& settings)
{
    return {{"format", "ProRes RAW"},
            {"exposure", ShortestDecimal(settings.exposure)},
            {"colorSpace", settings.colorSpace}};
}

} // namespace

void RequireDisplay()
try {
    const Host::ToolkitSession toolkit;
} catch (const zebcore::config::HostError& error) {
    throw Client::ImportError(error.what(), HostResult::OtherError);
}

void RunSettings(const Client::Clip& clip)
{
    RequireVideo(clip);
    const auto* canon = clip.SettingsAs<CanonRawSettings>();
    const auto* proRes = clip.SettingsAs<ProResRawSettings>();
    if (!canon && !proRes)
        throw Client::ImportError(
            "source settings need a ProRes RAW clip, or a .crm file and a decoder for it",
            HostResult::NotHandled);

    clip.ShowSettingsDialog();
    PrintJson(canon ? SettingsInfo(*canon) : SettingsInfo(*proRes));
}

} // namespace Driver
