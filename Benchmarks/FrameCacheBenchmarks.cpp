// What a frame costs in the cache and the allocator, alone and with every core at the same locks.
#include "HostFrameCache.h"
#include "HostFrames.h"

#include <zebmediatypes/PixelFormat.h>

#include <benchmark/benchmark.h>

namespace {

using Host::CacheKey;
using Host::GetFrameCache;

constexpr FrameFormat kFullHD{1920, 1080, Pixels::kV210_709};

// Every thread plays a clip of its own.
CacheKey PlaceOf(const benchmark::State& state, int32_t frame)
{
    return CacheKey::OfFrame(state.thread_index() + 1, kVideoStream, frame);
}

void FindCached(benchmark::State& state)
{
    constexpr FrameFormat kThumbnail{64, 36, Pixels::kV210_709};
    constexpr int32_t kCachedFrames = 256;
    for (int32_t frame = 0; frame < kCachedFrames; ++frame)
        GetFrameCache().Add(PlaceOf(state, frame), Host::CreatePictureFrame({kThumbnail}));

    int32_t frame = 0;
    for ([[maybe_unused]] auto step : state)
        benchmark::DoNotOptimize(GetFrameCache().Find(PlaceOf(state, frame++ % kCachedFrames), kThumbnail));
}

// Once the cache is full, each frame is made from the memory of one that was pushed out.
void AddAndEvict(benchmark::State& state)
{
    constexpr int32_t kMoreThanFit = 128;
    int32_t frame = 0;
    const auto add = [&] {
        GetFrameCache().Add(PlaceOf(state, frame++), Host::CreatePictureFrame({kFullHD}));
    };
    while (frame < kMoreThanFit)
        add();
    for ([[maybe_unused]] auto step : state)
        add();
}

// An asynchronous frame's whole way to the player.
void ClaimAddFindDiscard(benchmark::State& state)
{
    int32_t frame = 0;
    for ([[maybe_unused]] auto step : state) {
        const CacheKey place = PlaceOf(state, frame++);
        Host::FrameCache::Claim claim(GetFrameCache(), place);
        GetFrameCache().Add(place, Host::CreatePictureFrame({kFullHD}));
        benchmark::DoNotOptimize(GetFrameCache().Find(place, kFullHD));
        claim.Discard();
    }
}

void AloneAndContended(benchmark::internal::Benchmark* cases)
{
    cases->Threads(1)->ThreadPerCpu()->UseRealTime()->Teardown(
        [](const benchmark::State&) { GetFrameCache().Flush(); });
}

BENCHMARK(FindCached)->Apply(AloneAndContended);
BENCHMARK(AddAndEvict)->Apply(AloneAndContended);
BENCHMARK(ClaimAddFindDiscard)->Apply(AloneAndContended);

} // namespace
