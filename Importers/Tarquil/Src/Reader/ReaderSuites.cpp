/*
 * Asks the host for a reader's suites in a fixed order and stops at the first one missing, so the
 * members after it keep their null defaults.
 */
#include "ReaderSuites.h"

#include "SuiteCache.h"

namespace Tarquil {

namespace {

template <typename... Suites>
bool AcquireInTurn(const BasicSuite* basic, const Suites*&... suites)
{
    // The fold runs from left to right and stops at the first null, so the order of the arguments
    // matters.
    return ((suites = Importer::AcquireSuite<Suites>(basic)) && ...);
}

// For these the host's status doesn't count, only whether it gave a suite.
template <typename... Suites>
void AcquireInTurnIgnoringStatus(const BasicSuite& basic, const Suites*&... suites)
{
    const auto acquire = [&]<typename Suite>(const Suite*& suite) {
        // Starts as null, so a host that writes nothing counts as having no such suite.
        const void* acquired = nullptr;
        basic.acquire(Suite::kName, Suite::kVersion, &acquired);
        suite = static_cast<const Suite*>(acquired);
        return suite != nullptr;
    };
    (acquire(suites) && ...);
}

} // namespace

ReaderSuites::ReaderSuites(const HostParams* host) : basic(host ? host->GetBasicSuite() : nullptr)
{
    if (AcquireInTurn(basic, threadedWork, asyncFileReader, strings, frameCreator)) {
        AcquireInTurnIgnoringStatus(*basic, frames, frameSizes, legacy, fileManager, frameCache, errors,
                                    mediaAccelerator, time);
    }
}

} // namespace Tarquil
