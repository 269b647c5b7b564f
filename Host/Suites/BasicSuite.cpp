#include "HostConfiguration.h"
#include "HostSuites.h"
#include "SuiteTables.h"

#include <zebmediatypes/Time.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace Host {

namespace {

// QuickTime states the NTSC rates in decimals, such as 2997/100 for 30000/1001.
int64_t SnapToNTSCRate(int64_t ticks)
{
    constexpr int64_t kPartsOfTolerance = 500'000;
    for (const int64_t nominalRate : {24, 30, 48, 60, 120}) {
        const int64_t exact = zebmediatypes::kTicksPerSecond * 1001 / (nominalRate * 1000);
        if (std::abs(ticks - exact) <= exact / kPartsOfTolerance) return exact;
    }
    return ticks;
}

bool IsWholeTicks(uint32_t timescale, uint32_t frameDuration, int64_t ticks)
{
    return __int128{zebmediatypes::kTicksPerSecond} * frameDuration % timescale == 0 ||
           SnapToNTSCRate(ticks) != ticks;
}

Status GetTicksPerFrame(uint32_t timescale, uint32_t frameDuration, int64_t* ticks)
{
    const __int128 length =
        timescale ? __int128{zebmediatypes::kTicksPerSecond} * frameDuration / timescale : 0;
    *ticks = length <= std::numeric_limits<int64_t>::max() ? static_cast<int64_t>(length) : 0;
    // Strict: a rate that is no whole number of ticks, nor a near NTSC one, is answered with 0 and success.
    if (GetConfiguration().Strict() && *ticks > 0 && !IsWholeTicks(timescale, frameDuration, *ticks)) {
        *ticks = 0;
        return Status::Ok;
    }
    *ticks = SnapToNTSCRate(*ticks);
    return *ticks > 0 ? Status::Ok : Status::Failed;
}

Status GetRendererID(GuidText* renderer)
{
    *renderer = {};
    GetConfiguration().rendererID.copy(renderer->data(), renderer->size() - 1);
    return Status::Ok;
}

constexpr LegacySuite kLegacySuite{GetTicksPerFrame};
constexpr AcceleratedRenderInvocationSuite kRenderInvocationSuite{GetRendererID};

template <typename Suite>
constexpr Suite kEmptySuite{};

struct Offer {
    template <typename Suite>
    constexpr Offer(const Suite& table) : name(Suite::kName), version(Suite::kVersion), suite(&table)
    {}

    std::string_view name;
    int32_t version;
    const void* suite;
};

constexpr Offer kOffers[] = {
    kQpixSuite,
    kQpix2Suite,
    kQpixCreator2Suite,
    kQpixCacheSuite,
    kMemoryManagerSuite,
    kAsyncFileReaderSuite,
    kMediaAcceleratorSuite,
    kStringSuite,
    kLegacySuite,
    kErrorSuite,
    kImporterErrorReportingSuite,
    kUsageReportingSuite,
    kRenderInvocationSuite,
    kTransmitInvocationSuite,
    kEmptySuite<ThreadedWorkSuite>,
    kEmptySuite<ImporterFileManagerSuite>,
    kEmptySuite<EarlierErrorSuite>,
    kEmptySuite<TimeSuite>,
};

struct Refusals {
    std::mutex mutex;
    std::set<std::string, std::less<>> names;
};

Refusals& TheRefusals()
{
    static auto& refusals = *new Refusals;
    return refusals;
}

Status AcquireSuite(const char* name, int32_t version, const void** suite)
{
    const std::scoped_lock lock(TheRefusals().mutex);
    *suite = TheRefusals().names.contains(name) ? nullptr : FindSuite(name, version);
    return *suite ? Status::Ok : Status::NotFound;
}

// The tables are constants, so there is nothing to count.
Status ReleaseSuite(const char* name, int32_t version)
{
    return FindSuite(name, version) ? Status::Ok : Status::NotFound;
}

constexpr BasicSuite kBasicSuite{AcquireSuite, ReleaseSuite};
constexpr HostUtilities kHostUtilities{.getBasicSuite = [] { return &kBasicSuite; }};

} // namespace

HostParams* GetHostParams()
{
    static const HostCallbacks callbacks{.memory = &kHostMemory, .utilities = &kHostUtilities};
    static HostParams params{.callbacks = &callbacks};
    return &params;
}

const void* FindSuite(std::string_view name, int32_t version)
{
    const auto* offer = std::ranges::find_if(kOffers, [&](const Offer& candidate) {
        return candidate.name == name && candidate.version == version;
    });
    return offer == std::end(kOffers) ? nullptr : offer->suite;
}

void RefuseSuite(std::string_view name)
{
    const std::scoped_lock lock(TheRefusals().mutex);
    TheRefusals().names.emplace(name);
}

void OfferAllSuites()
{
    const std::scoped_lock lock(TheRefusals().mutex);
    TheRefusals().names.clear();
}

} // namespace Host
