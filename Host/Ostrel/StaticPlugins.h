// The plug-ins that were linked into the application and have registered themselves.
#pragma once

#include <Ostrel/Environment.h>

namespace Host {

// Null when no such plug-in has such an entry.
const void* FindStaticPluginEntry(Ost::PluginKind kind, std::string_view plugin, std::string_view entry);

} // namespace Host
