// What the media framework can do on this machine, and its list of built-in plug-ins.
#pragma once

#include <span>
#include <string_view>

namespace zebcore::utility {

struct PluginEntryInfo {
    const void* entry = nullptr;
    const char* name = nullptr;
};

} // namespace zebcore::utility

namespace Ost {

bool IsGPUAccelerationAvailable();

namespace LUTUtils {
bool IsQELMARAvailable();
}

enum class PluginKind { Importer = 6 };

void RegisterStaticPlugin(PluginKind kind, std::string_view name,
                          std::span<const zebcore::utility::PluginEntryInfo> entries,
                          std::string_view buildDate, std::string_view buildTime);

} // namespace Ost
