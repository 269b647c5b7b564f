// What the MPEG engine is given at start-up, and its settings.
#pragma once

#include <HostSDK/HostFileIO.h>
#include <HostSDK/Suites.h>

namespace Importer {

// Each may be null. A caller that opens instances for video gives the frame suite, which the decoding
// engines use for the frames that they are handed and make.
struct MPEGEngineServices {
    const MediaAcceleratorSuite* mediaCache = nullptr; // for index files
    const QpixSuite* frames = nullptr;
    const HostFileIO* fileIO = nullptr;
};

void InitializeMPEGEngine(const MPEGEngineServices& services);
MPEGEngineServices GetMPEGEngineServices();

inline void SetMPEGMediaAcceleratorSuite(const MediaAcceleratorSuite* suite)
{
    InitializeMPEGEngine({.mediaCache = suite});
}

// These are read together when the first is needed, and kept until ResetMPEGSettings.
bool IsMPEGStampWithFrameNumber();
bool IsMPEGMultipleOpensDisabled();
bool IsMainConceptIndexingDisabled();
bool IsHighQualityAVCHDPlaybackDisabled();
int32_t GetDistanceToNeedNewMPEGInfo();
bool IsAllAudioRandomAccess();
bool IsAACAudioRandomAccess();
void ResetMPEGSettings();

// What the database says now.
bool ReadMPEGDisableMultipleOpens();

} // namespace Importer
