// The host's own side of what it hands to an importer: the parameter block, and hooks for tests.
#pragma once

#include "FaultCountdown.h"

#include <HostSDK/HostParams.h>
#include <HostSDK/Suites.h>

#include <filesystem>
#include <string>

namespace Host {

HostParams* GetHostParams();

// As the importer would get it, but never refused.
const void* FindSuite(std::string_view name, int32_t version);

template <typename Suite>
const Suite& GetSuite()
{
    return *static_cast<const Suite*>(FindSuite(Suite::kName, Suite::kVersion));
}

// An importer keeps the suites it was given for as long as it is loaded, so refuse one before it asks.
void RefuseSuite(std::string_view name);
void OfferAllSuites();

// The text of a string that an importer handed over, which is disposed of.
std::u16string TakeString(const HostString& string);
std::u16string_view TextOf(const HostString& string);

// By default "tarquil" in the user's cache folder, which an empty path restores. It is made when needed.
void SetMediaCacheFolder(const std::filesystem::path& folder);

// Blocks and handles of the memory functions.
int LiveBlockCount();
FaultCountdown& BlockAllocationFault();
int LiveStringCount();

} // namespace Host
