// What this host is and has. The defaults tell the truth about it; tests change them to reach the paths
// that need another kind of machine.
#pragma once

namespace Host {

struct Configuration {
    bool hasGPU = false;
};

// Not synchronised: set it up before the importer starts, or while the importer is idle.
Configuration& GetConfiguration();

} // namespace Host
