/*
 * Answers two capability questions from the host configuration and keeps a process-wide registry
 * of static plug-in entries, filled by registration and searched by kind, plug-in name and entry
 * name, both under one mutex.
 */
#include "HostConfiguration.h"
#include "StaticPlugins.h"

#include <zebcore/Debug.h>

#include <map>
#include <mutex>
#include <tuple>

namespace {

std::mutex gStaticPluginMutex;
// The keys own copies of their strings, so the caller's views may end after registration; the
// entry pointers are stored as they come.
std::map<std::tuple<Ost::PluginKind, std::string, std::string>, const void*> gStaticPluginEntries;

} // namespace

bool Ost::IsGPUAccelerationAvailable()
{
    return Host::GetConfiguration().hasGPU;
}

bool Ost::LUTUtils::IsQELMARAvailable()
{
    return Host::GetConfiguration().acceptsLooks;
}

void Ost::RegisterStaticPlugin(PluginKind kind, std::string_view name,
                               std::span<const zebcore::utility::PluginEntryInfo> entries,
                               std::string_view buildDate, std::string_view buildTime)
{
    zebcore::debug::Trace("Plugins", std::string(name) + ", built " + std::string(buildDate) + " " +
                                         std::string(buildTime));
    const std::scoped_lock lock(gStaticPluginMutex);
    for (const auto& entry : entries) {
        // An entry without a name is skipped, and registering the same three-part key again
        // replaces the pointer.
        if (entry.name) gStaticPluginEntries[{kind, std::string(name), entry.name}] = entry.entry;
    }
}

const void* Host::FindStaticPluginEntry(Ost::PluginKind kind, std::string_view plugin, std::string_view entry)
{
    const std::scoped_lock lock(gStaticPluginMutex);
    const auto found = gStaticPluginEntries.find({kind, std::string(plugin), std::string(entry)});
    return found == gStaticPluginEntries.end() ? nullptr : found->second;
}
