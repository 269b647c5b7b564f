// The host's frame-buffer suites of every demux-decode engine, which the hardware opener installs: the frame
// suite that the engine was given at start-up, and the creators and the cache, acquired when an engine is
// opened. Each is null when the host has none.
#pragma once

#include <HostSDK/Suites.h>

namespace tovrin {

struct EngineFrameSuites {
    static constexpr char kFirstCreatorName[] = "Vexmira Qpix Creator Suite";
    static constexpr int32_t kFirstCreatorVersion = 1;

    const QpixSuite* frames = nullptr; // disposal, bounds, pixel aspect and pixel format
    const QpixCacheSuite* cache = nullptr;
    const QpixCreator2Suite* creator = nullptr; // of intermediate frames
    const void* firstCreator = nullptr;         // kept, and never called
};

void InstallEngineFrameSuites(const EngineFrameSuites& suites);
EngineFrameSuites GetEngineFrameSuites();

} // namespace tovrin
