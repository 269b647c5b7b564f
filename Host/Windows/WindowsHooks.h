// This host has no keyboard, loudspeaker or network neighbourhood. Tests supply them here.
#pragma once

#include <Windows/Network.h>

#include <atomic>
#include <vector>

namespace Host {

struct NetworkNode {
    Windows::NetworkResource resource;
    std::vector<NetworkNode> children;
};

struct WindowsHooks {
    std::atomic<bool> pauseKeyActive = false;
    std::atomic<int> beepCount = 0;
    std::vector<NetworkNode> neighbourhood; // not synchronised
};

WindowsHooks& GetWindowsHooks();

} // namespace Host
