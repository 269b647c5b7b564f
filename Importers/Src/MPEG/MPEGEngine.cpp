/*
 * Holds the process-wide services and debug settings of the MPEG engine. The services are replaced
 * as a whole, while the settings are loaded on first use and then served from one cached set.
 */
#include "MPEGEngine.h"

#include "DebugSettings.h"
#include "Guarded.h"

#include <mutex>
#include <optional>

namespace Importer {
namespace {

constexpr int32_t kDefaultDistanceToNewState = 20;

// The member initializers do the reading, so constructing one reads every setting from the
// database.
struct MPEGSettings {
    bool stampWithFrameNumber = GetDebugDatabaseBool("MPEGStampWithFrameNumber", false);
    bool disableMultipleOpens = ReadMPEGDisableMultipleOpens();
    bool disableIndexing = GetDebugDatabaseBool("MPEGDisableMainConceptIndexing", false);
    bool disableHighQualityAVCHD = GetDebugDatabaseBool("DisableHighQualityAVCHDPlayback", false);
    int32_t distanceToNewState =
        GetDebugDatabaseInt("DistanceFromLastStateToNeedANewMPEGInfo", kDefaultDistanceToNewState);
    bool allAudioRandomAccess = GetDebugDatabaseBool("MPEGAllAudioRandomAccess", true);
    bool aacRandomAccess = GetDebugDatabaseBool("MPEGAACAudioRandomAccess", true);
};

constinit Guarded<MPEGEngineServices> engineServices;
constinit std::mutex settingsMutex;
constinit std::optional<MPEGSettings> engineSettings;

// Answers a copy, so no caller holds a reference that a reset could invalidate. The database is
// read under a mutex that isn't recursive, so that read must not come back to these getters.
MPEGSettings LoadMPEGSettings()
{
    const std::scoped_lock lock(settingsMutex);
    if (!engineSettings) engineSettings = MPEGSettings{};
    return *engineSettings;
}

} // namespace

void InitializeMPEGEngine(const MPEGEngineServices& services)
{
    // Services that the caller leaves out become null, even if they were set before.
    engineServices.Set(services);
}

MPEGEngineServices GetMPEGEngineServices()
{
    return engineServices.Get();
}

bool IsMPEGStampWithFrameNumber()
{
    return LoadMPEGSettings().stampWithFrameNumber;
}

bool IsMPEGMultipleOpensDisabled()
{
    return LoadMPEGSettings().disableMultipleOpens;
}

bool IsMainConceptIndexingDisabled()
{
    return LoadMPEGSettings().disableIndexing;
}

bool IsHighQualityAVCHDPlaybackDisabled()
{
    return LoadMPEGSettings().disableHighQualityAVCHD;
}

int32_t GetDistanceToNeedNewMPEGInfo()
{
    return LoadMPEGSettings().distanceToNewState;
}

bool IsAllAudioRandomAccess()
{
    return LoadMPEGSettings().allAudioRandomAccess;
}

bool IsAACAudioRandomAccess()
{
    return LoadMPEGSettings().aacRandomAccess;
}

void ResetMPEGSettings()
{
    const std::scoped_lock lock(settingsMutex);
    engineSettings.reset();
}

bool ReadMPEGDisableMultipleOpens()
{
    // Takes no lock, which lets MPEGSettings call it while the mutex is held. The cached answer
    // can differ from this one until the next reset.
    return GetDebugDatabaseBool("MPEGDisableMultipleOpens", true);
}

} // namespace Importer
