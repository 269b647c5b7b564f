// The host's suites, each asked for once in the module's life.
#pragma once

#include <HostSDK/HostParams.h>
#include <HostSDK/Suites.h>
#include <zebmediatypes/Time.h>

#include <atomic>
#include <limits>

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

// The suite through which every frame's pixels, size and format are read, and by which it is disposed of.
const QpixSuite* GetQpixSuite();

// Asks the host itself, past the cache. Null when it refuses.
template <typename Suite>
const Suite* AcquireSuite(const BasicSuite* basic)
{
    const void* suite = nullptr;
    if (!basic || basic->acquire(Suite::kName, Suite::kVersion, &suite) != Status::Ok) return nullptr;
    return static_cast<const Suite*>(suite);
}

// 0 when the suite is missing or the rate is impossible, or one that the host can't express.
int64_t TicksPerFrame(uint32_t timescale, uint32_t frameDuration,
                      const LegacySuite* suite = CachedSuite<LegacySuite>());

// A rate of 0 ticks per frame is one whose frames last for ever: the largest length there is.
constexpr zebmediatypes::FrameRate FrameRateOf(int64_t ticksPerFrame)
{
    return zebmediatypes::FrameRate(ticksPerFrame > 0 ? ticksPerFrame : std::numeric_limits<int64_t>::max());
}

// The Media Accelerator suite identifies content with no flags.
constexpr uint32_t kNoIdentifyFlags = 0;

// Timecode is shown in this display of the host's, and written with no flags.
constexpr int32_t kTimecodeDisplayType = 102;
constexpr uint32_t kNoTimecodeFlags = 0;

} // namespace Importer
