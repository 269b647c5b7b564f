// The suites that have a source file to themselves, for the basic suite to hand out.
#pragma once

#include <HostSDK/HostParams.h>
#include <HostSDK/Suites.h>
#include <HostSDK/Transmit.h>

namespace Host {

extern const HostMemory kHostMemory;
extern const StringSuite kStringSuite;

extern const QpixSuite kQpixSuite;
extern const Qpix2Suite kQpix2Suite;
extern const QpixCreator2Suite kQpixCreator2Suite;
extern const QpixCacheSuite kQpixCacheSuite;
extern const MemoryManagerSuite kMemoryManagerSuite;

extern const AsyncFileReaderSuite kAsyncFileReaderSuite;
extern const MediaAcceleratorSuite kMediaAcceleratorSuite;

extern const ErrorSuite kErrorSuite;
extern const ImporterErrorReportingSuite kImporterErrorReportingSuite;
extern const UsageReportingSuite kUsageReportingSuite;

extern const TransmitInvocationSuite kTransmitInvocationSuite;

} // namespace Host
