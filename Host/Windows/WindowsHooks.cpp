#include "WindowsHooks.h"

#include <Windows/Shell.h>

#include <tuple>

namespace Host {
namespace {

// Built with the library, so that it outlives the objects that beep as the process exits.
WindowsHooks gWindowsHooks;

auto IdentityOf(const Windows::NetworkResource& resource)
{
    return std::tie(resource.usage, resource.remoteName, resource.localName, resource.provider);
}

const NetworkNode* FindNode(const std::vector<NetworkNode>& nodes, const Windows::NetworkResource& wanted)
{
    for (const NetworkNode& node : nodes) {
        if (IdentityOf(node.resource) == IdentityOf(wanted)) return &node;
        if (const NetworkNode* found = FindNode(node.children, wanted)) return found;
    }
    return nullptr;
}

std::vector<Windows::NetworkResource> ResourcesOf(const std::vector<NetworkNode>& nodes)
{
    std::vector<Windows::NetworkResource> resources;
    resources.reserve(nodes.size());
    for (const NetworkNode& node : nodes)
        resources.push_back(node.resource);
    return resources;
}

} // namespace

WindowsHooks& GetWindowsHooks()
{
    return gWindowsHooks;
}

} // namespace Host

namespace Windows {

bool IsPauseKeyActive()
{
    return Host::gWindowsHooks.pauseKeyActive;
}

void Beep()
{
    ++Host::gWindowsHooks.beepCount;
}

std::vector<NetworkResource> ListNetworkNeighbourhood()
{
    return Host::ResourcesOf(Host::gWindowsHooks.neighbourhood);
}

std::vector<NetworkResource> ListNetworkContainer(const NetworkResource& container)
{
    const Host::NetworkNode* node = Host::FindNode(Host::gWindowsHooks.neighbourhood, container);
    return node ? Host::ResourcesOf(node->children) : std::vector<NetworkResource>{};
}

std::vector<std::u16string> ListRegistryValueNames(std::u16string_view key)
{
    const auto& keys = Host::gWindowsHooks.registryValueNames;
    const auto found = keys.find(key);
    return found == keys.end() ? std::vector<std::u16string>{} : found->second;
}

std::optional<ProductVersion> GetProductVersion(std::u16string_view path)
{
    const auto& versions = Host::gWindowsHooks.productVersions;
    const auto found = versions.find(path);
    return found == versions.end() ? std::nullopt : std::optional(found->second);
}

} // namespace Windows
