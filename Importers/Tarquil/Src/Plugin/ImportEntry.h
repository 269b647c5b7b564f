// The module's one export.
#pragma once

#include <HostSDK/Selectors.h>

extern "C" HostResultCode xImportEntry(int32_t selector, HostParams* host, void* param1, void* param2);

namespace Tarquil {

// For a host that links the importer in and doesn't load it.
void RegisterAsStaticPlugin();

} // namespace Tarquil
