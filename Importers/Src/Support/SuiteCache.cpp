/*
 * Keeps one table of the host's suites for the whole process, with a recursive mutex around each
 * use of it. SetBasicSuite has to come before AcquireSuiteCached can fill the table, and
 * ReleaseAllSuites empties it once every start-up has been undone.
 */
#include "SuiteCache.h"

#include "RecursiveLock.h"

#include <zebcore/Threads.h>

#include <map>

namespace Importer {

namespace {

struct SuiteCache {
    zebcore::threads::RecursiveMutex mutex;
    const BasicSuite* basic = nullptr;
    uint32_t installCount = 0;
    std::map<std::pair<const char*, int32_t>, const void*> suites;
};

// Never destroyed: frames are still disposed of while other statics go.
SuiteCache& TheSuiteCache()
{
    static auto& cache = *new SuiteCache;
    return cache;
}

} // namespace

void SetBasicSuite(const BasicSuite* suite)
{
    SuiteCache& cache = TheSuiteCache();
    const Importer::RecursiveLock lock(cache.mutex);
    // A first start-up with a null suite is counted too, and a later one may then supply the
    // suite.
    if (++cache.installCount == 1 || !cache.basic) cache.basic = suite;
}

const BasicSuite* GetBasicSuite()
{
    SuiteCache& cache = TheSuiteCache();
    const Importer::RecursiveLock lock(cache.mutex);
    return cache.basic;
}

Status AcquireSuiteCached(const char* name, int32_t version, const void** suite)
{
    SuiteCache& cache = TheSuiteCache();
    const Importer::RecursiveLock lock(cache.mutex);
    if (!cache.basic) return Status::NoBasicSuite;

    // The null entry goes in before the host is asked, and the host writes into it directly. A
    // second request finds the entry and doesn't call the host.
    const auto [entry, isNew] = cache.suites.try_emplace({name, version}, nullptr);
    const Status status = isNew ? cache.basic->acquire(name, version, &entry->second) : Status::Ok;
    *suite = entry->second;
    return status;
}

void ReleaseAllSuites()
{
    SuiteCache& cache = TheSuiteCache();
    const Importer::RecursiveLock lock(cache.mutex);
    if (cache.installCount == 0) return;
    // After two start-ups the first release only lowers the count from 2 to 1; the second goes on
    // to empty the table.
    if (--cache.installCount > 0) return;

    // Without a basic suite no entry is ever added, so this loop doesn't call through a null
    // pointer.
    for (const auto& [key, suite] : cache.suites)
        cache.basic->release(key.first, key.second);
    cache.suites.clear();
    cache.basic = nullptr;
}

int64_t TicksPerFrame(uint32_t timescale, uint32_t frameDuration, const LegacySuite* suite)
{
    int64_t ticks = 0;
    if (!suite || Failed(suite->getTicksPerFrame(timescale, frameDuration, &ticks))) return 0;
    return ticks;
}

const QpixSuite* GetQpixSuite()
{
    return CachedSuite<QpixSuite>();
}

} // namespace Importer
