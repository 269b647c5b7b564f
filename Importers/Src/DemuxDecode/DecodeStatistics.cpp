/*
 * Keeps one registry of decoding figures and of live engines and decoders for the process, behind
 * a single lock. Callers update the figures through a temporary Statistics object, which holds the
 * lock while it lives. LiveCount objects raise a counter when made and lower it when destroyed.
 * The monitor text is put together from a copy of the registry, outside the lock. The lock isn't
 * recursive, so a thread that holds a Statistics object must not call the other functions that
 * take it.
 */
#include "DecodeStatistics.h"

#include "Diagnostics.h"

#include <algorithm>
#include <mutex>

namespace tovrin {
namespace {

using Brasque::CodecVendor;
using Importer::Concatenate;

constexpr double kFastWeight = 0.15;
constexpr double kSlowWeight = 0.01;
constexpr uint64_t kMaxLiveEngines = 100;
constexpr int kUsualDigits = 3;
constexpr int kFineDigits = 6;

// The live counters stand apart from the statistics because a reset overwrites the latter. If it
// cleared the counters too, the LiveCount objects still alive would later take them below zero,
// and they are unsigned.
struct Registry {
    DecodeStatistics statistics;
    uint64_t liveEngines = 0;
    DecoderCounts nvidia;
    DecoderCounts intel;
    DecoderCounts amd;

    // The pointer leads into this registry, so for the shared one it may only be used under the
    // lock. Null means that the vendor isn't counted.
    DecoderCounts* CountsOf(CodecVendor vendor)
    {
        switch (vendor) {
        case CodecVendor::Nvidia: return &nvidia;
        case CodecVendor::Intel: return &intel;
        case CodecVendor::AMD: return &amd;
        default: return nullptr;
        }
    }
};

// Both are initialized at compile time, so static initializers elsewhere can already use them.
constinit std::mutex gRegistryLock;
constinit Registry gRegistry;

Registry CopyRegistry()
{
    // The lock is held just for the copy, so formatting the text doesn't hold up threads that are
    // decoding.
    const std::scoped_lock lock(gRegistryLock);
    return gRegistry;
}

// As many digits as asked for, and no longer than any number needs.
std::u16string NumberText(double value, int digits)
{
    constexpr uint32_t kNoFlags = 0;
    constexpr size_t kLongestText = 31;
    return zebcore::string::NumberToString(value, digits, digits, kNoFlags, kLongestText);
}

std::u16string Recent(const RunningAverage& average, int digits = kUsualDigits)
{
    return NumberText(average.slow, digits);
}

std::string DescribeTimes(const char* decoder, const RunningAverage& time)
{
    return Concatenate("\n", decoder, " Decompress (msec/frame) mean - recent: ", Recent(time),
                       " lifetime: ", NumberText(time.mean, kUsualDigits));
}

std::string DescribeDetails(const Registry& registry)
{
    const DecodeStatistics& all = registry.statistics;
    // The divisor is at least 1, so 300 requests without a reposition show as 300, and with 4
    // repositions as 75.
    const double requestsPerReposition =
        static_cast<double>(all.hardware.requested) / std::max(1.0, static_cast<double>(all.repositions));
    return Concatenate("\nHW DemuxDecode Instances - currently: ", registry.liveEngines,
                       " ever: ", all.enginesMade, " beginSession: ", all.decompressorRequests) +
           Concatenate("\nHW Frames - requested: ", all.hardware.requested,
                       " decoded: ", all.hardware.decodeTime.count, " discarded: ", all.discarded,
                       " skipNonReferenceFrames: ", all.skipped, " encached: ", all.encached,
                       " perBurst: ", Recent(all.burst)) +
           Concatenate("\nHW Request mSec - seekinfo: ", Recent(all.seekInfoTime),
                       " seek: ", Recent(all.seekTime), " fetch: ", Recent(all.fetchTime),
                       " decode: ", Recent(all.handOverTime, kFineDigits)) +
           Concatenate("\nHW Repositions - total: ", all.repositions,
                       " requestsPerRepo: ", NumberText(requestsPerReposition, kFineDigits),
                       " keyDistMean: ", Recent(all.keyDistance), " keyDistMax: ", all.maxKeyDistance, "\n") +
           Concatenate("\nMainConcept SW Decompressed: Requested : ", all.vendorSoftware.requested,
                       "Decoded : ", all.vendorSoftware.decodeTime.count,
                       DescribeTimes("MainConcept SW", all.vendorSoftware.decodeTime), "\n");
}

std::string DescribeDecoders(const char* heading, const DecoderCounts& counts)
{
    return Concatenate(heading, " Instance : UHD ", counts.uhd, " : HD ", counts.hd);
}

} // namespace

void RunningAverage::Add(double value)
{
    // The first value sets all three averages, which would otherwise climb slowly from zero. The
    // count is raised here, so it already includes the new value when the mean divides by it.
    if (count++ == 0) {
        mean = fast = slow = value;
        return;
    }
    // If all three stand at 10 after one value, a value of 20 takes slow to 10.1, fast to 11.5 and
    // the mean to 15.
    slow = (1 - kSlowWeight) * slow + kSlowWeight * value;
    fast = (1 - kFastWeight) * fast + kFastWeight * value;
    mean += (value - mean) / static_cast<double>(count);
}

DecodeStatistics::Frames& DecodeStatistics::Of(DecoderKind kind)
{
    // The reference points into the statistics, so one got through Statistics() must not be kept
    // past the expression.
    if (kind == DecoderKind::Hardware) return hardware;
    return kind == DecoderKind::VendorSoftware ? vendorSoftware : otherSoftware;
}

Statistics::Statistics()
{
    gRegistryLock.lock();
}

Statistics::~Statistics()
{
    gRegistryLock.unlock();
}

DecodeStatistics* Statistics::operator->() const
{
    return &gRegistry.statistics;
}

std::optional<LiveCount> LiveCount::OfEngine()
{
    const std::scoped_lock lock(gRegistryLock);
    // The test and the raising of the counter share one lock, so two threads can't both take the
    // last place: with 99 alive one more is let in, with 100 none.
    if (gRegistry.liveEngines >= kMaxLiveEngines) return std::nullopt;
    ++gRegistry.statistics.enginesMade;
    // The temporary is emptied when it moves into the optional, and so doesn't call Decrement,
    // which would try to take the lock again.
    return LiveCount(gRegistry.liveEngines);
}

LiveCount LiveCount::OfDecoder(CodecVendor vendor, bool isUHD)
{
    const std::scoped_lock lock(gRegistryLock);
    DecoderCounts* counts = gRegistry.CountsOf(vendor);
    // For a vendor that isn't counted the place is empty, and destroying it changes nothing.
    return counts ? LiveCount(isUHD ? counts->uhd : counts->hd) : LiveCount();
}

void LiveCount::Decrement::operator()(uint64_t* counter) const
{
    // This deleter frees nothing, as the counter is part of the registry. It takes the lock
    // itself, so a LiveCount must not be destroyed by a thread that already holds it.
    const std::scoped_lock lock(gRegistryLock);
    --*counter;
}

DecoderCounts GetDecoderCounts(CodecVendor vendor)
{
    const std::scoped_lock lock(gRegistryLock);
    const DecoderCounts* counts = gRegistry.CountsOf(vendor);
    // An uncounted vendor gets zeros. The counts are a copy and may be out of date as soon as the
    // lock is released.
    return counts ? *counts : DecoderCounts{};
}

std::u16string GetDebugMonitorText()
{
    const Registry registry = CopyRegistry();
    const RunningAverage& hardware = registry.statistics.hardware.decodeTime;
    std::string text = Concatenate("Hardware Decompressed: ", hardware.count, DescribeTimes("HW", hardware));
    if (Importer::GetDebugDatabaseBool("Pellam.Feature.DetailedDebugMonitor", false))
        text += DescribeDetails(registry);
    text += DescribeDecoders("\nAMD", registry.amd) + DescribeDecoders("      NVIDIA", registry.nvidia) +
            DescribeDecoders("      INTEL", registry.intel);
    return zebcore::string::UTF8to16(text);
}

void ResetDecodeStatistics()
{
    const std::scoped_lock lock(gRegistryLock);
    // The number of engines ever made is cleared as well, so it can be lower than the number alive
    // afterwards.
    gRegistry.statistics = {};
}

} // namespace tovrin
