// The host's suites, each asked for once in the module's life.
#pragma once

#include <HostSDK/HostParams.h>
#include <HostSDK/Suites.h>

#include <atomic>

namespace Importer {

// Only the first start-up installs its suite; later ones are counted.
void SetBasicSuite(const BasicSuite* suite);
const BasicSuite* GetBasicSuite();

// The name's address is the key, not its text. A refusal is remembered too, and then answered as Ok with a
// null suite, so test the pointer.
Status AcquireSuiteCached(const char* name, int32_t version, const void** suite);

// Undoes one SetBasicSuite; the last one gives every suite back to the host.
void ReleaseAllSuites();

// Null when the host doesn't supply the suite. After the first success it takes no lock.
template <typename Suite>
const Suite* CachedSuite()
{
    static std::atomic<const void*> kept;
    const void* suite = kept.load(std::memory_order_acquire);
    if (!suite && AcquireSuiteCached(Suite::kName, Suite::kVersion, &suite) == Status::Ok)
        kept.store(suite, std::memory_order_release);
    return static_cast<const Suite*>(suite);
}

// Asks the host itself, past the cache. Null when it refuses.
template <typename Suite>
const Suite* AcquireSuite(const BasicSuite* basic)
{
    const void* suite = nullptr;
    if (!basic || basic->acquire(Suite::kName, Suite::kVersion, &suite) != Status::Ok) return nullptr;
    return static_cast<const Suite*>(suite);
}

// 0 when the suite is missing or the rate is impossible.
int64_t TicksPerFrame(uint32_t timescale, uint32_t frameDuration,
                      const LegacySuite* suite = CachedSuite<LegacySuite>());

} // namespace Importer
