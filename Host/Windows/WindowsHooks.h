// This host has no keyboard, loudspeaker, network neighbourhood or registry, and its files have no versions.
// Tests supply them here.
#pragma once

#include <Windows/Installations.h>
#include <Windows/Network.h>

#include <atomic>
#include <map>
#include <vector>

namespace Host {

struct NetworkNode {
    Windows::NetworkResource resource;
    std::vector<NetworkNode> children;
};

struct WindowsHooks {
    std::atomic<bool> pauseKeyActive = false;
    std::atomic<int> beepCount = 0;

    // These aren't synchronised.
    std::vector<NetworkNode> neighbourhood;
    std::map<std::u16string, std::vector<std::u16string>, std::less<>> registryValueNames; // by key
    std::map<std::u16string, Windows::ProductVersion, std::less<>> productVersions;        // by path
};

WindowsHooks& GetWindowsHooks();

} // namespace Host
