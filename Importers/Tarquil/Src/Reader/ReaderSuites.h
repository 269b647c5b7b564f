// The suites that a reader asks the host for when it is built. One that is missing leaves itself and all
// after it null.
#pragma once

#include <HostSDK/HostParams.h>
#include <HostSDK/Suites.h>

namespace Tarquil {

struct ReaderSuites {
    explicit ReaderSuites(const HostParams* host);

    const BasicSuite* basic = nullptr;
    const ThreadedWorkSuite* threadedWork = nullptr;
    const AsyncFileReaderSuite* asyncFileReader = nullptr;
    const StringSuite* strings = nullptr;
    const QpixCreator2Suite* frameCreator = nullptr;
    const QpixSuite* frames = nullptr;
    const Qpix2Suite* frameSizes = nullptr;
    const LegacySuite* legacy = nullptr;
    const ImporterFileManagerSuite* fileManager = nullptr;
    const QpixCacheSuite* frameCache = nullptr;
    const EarlierErrorSuite* errors = nullptr;
    const MediaAcceleratorSuite* mediaAccelerator = nullptr;
    const TimeSuite* time = nullptr;
};

} // namespace Tarquil
