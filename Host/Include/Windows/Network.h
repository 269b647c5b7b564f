// Browsing the network: domains hold servers, and servers hold shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Windows {

struct NetworkResource {
    uint32_t usage = 0;
    std::u16string remoteName;
    std::u16string localName;
    std::u16string provider;
    std::u16string comment;
    bool isShare = false;
    bool isPrinter = false;
};

std::vector<NetworkResource> ListNetworkNeighbourhood();
// The container is known by its usage, its two names and its provider.
std::vector<NetworkResource> ListNetworkContainer(const NetworkResource& container);

} // namespace Windows
