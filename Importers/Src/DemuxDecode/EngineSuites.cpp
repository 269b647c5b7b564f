/*
 * Keeps one set of host suites for the whole process, replaced and handed out as a unit.
 */
#include "EngineSuites.h"

#include "Guarded.h"

namespace tovrin {
namespace {

constinit Importer::Guarded<EngineFrameSuites> installedSuites;

} // namespace

void InstallEngineFrameSuites(const EngineFrameSuites& suites)
{
    installedSuites.Set(suites);
}

EngineFrameSuites GetEngineFrameSuites()
{
    return installedSuites.Get();
}

} // namespace tovrin
