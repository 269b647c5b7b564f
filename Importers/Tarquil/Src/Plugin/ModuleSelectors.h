// The selectors that concern the module as a whole and involve no clip.
#pragma once

#include <HostSDK/HostParams.h>
#include <HostSDK/Records.h>

namespace Tarquil {

// How the importer names itself to the host: 1E2AB699-96C2-4D8B-B6D9-A1478CF30598.
inline constexpr zebcore::utility::Guid kImporterGuid{
    {0x1e, 0x2a, 0xb6, 0x99, 0x96, 0xc2, 0x4d, 0x8b, 0xb6, 0xd9, 0xa1, 0x47, 0x8c, 0xf3, 0x05, 0x98}};

HostResult Startup(const HostParams* host, ImporterInformationRecord* record);
// Leaves the suites acquired and the clips that the host didn't close.
HostResult Shutdown();

HostResult EnumerateFormats(uint32_t index, FormatRecord& record);
HostResult GetPreferences(PreferencesRec& record);
// Makes a host block of UncompressedSubtype entries, which is then the host's.
HostResult GetUncompressedSubtypes(const HostParams* host, Packed<void*>& block);
HostResult QueryCapabilities(CapabilityRec& record);

} // namespace Tarquil
