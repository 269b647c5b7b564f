// What all demux-decode engines of the process have done, for the host's debug monitor. Any thread may use
// it.
#pragma once

#include <Brasque/CodecFactory.h>

#include <memory>
#include <optional>
#include <string>

namespace tovrin {

struct RunningAverage {
    void Add(double value);

    uint64_t count = 0;
    double mean = 0;
    double fast = 0; // these two weigh recent values more
    double slow = 0;
};

enum class DecoderKind { Hardware, VendorSoftware, OtherSoftware };

struct DecodeStatistics {
    struct Frames {
        uint64_t requested = 0;
        RunningAverage decodeTime{}; // times are in milliseconds
    };

    Frames& Of(DecoderKind kind);

    Frames hardware;
    Frames vendorSoftware;
    Frames otherSoftware;

    RunningAverage seekInfoTime;
    RunningAverage seekTime;
    RunningAverage fetchTime;
    RunningAverage handOverTime;
    RunningAverage burst;
    RunningAverage keyDistance;

    uint64_t enginesMade = 0;
    uint64_t decompressorRequests = 0;
    uint64_t discarded = 0;
    uint64_t skipped = 0;
    uint64_t encached = 0;
    uint64_t repositions = 0;
    uint64_t maxKeyDistance = 0;
};

// Holds the statistics' lock to the end of the expression: Statistics()->discarded += 1.
class Statistics {
public:
    Statistics();
    ~Statistics();
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    DecodeStatistics* operator->() const;
};

// A place among the engines or the decoders that are alive, kept until it is destroyed.
class LiveCount {
public:
    LiveCount() = default;

    // Nothing when too many engines are alive.
    static std::optional<LiveCount> OfEngine();
    // Only the three makers of graphics cards are counted.
    static LiveCount OfDecoder(Brasque::CodecVendor vendor, bool isUHD);

private:
    struct Decrement {
        void operator()(uint64_t* counter) const;
    };

    // Under the statistics' lock.
    explicit LiveCount(uint64_t& counter) : mCounter(&counter) { ++counter; }

    std::unique_ptr<uint64_t, Decrement> mCounter;
};

struct DecoderCounts {
    uint64_t uhd = 0;
    uint64_t hd = 0;
};
DecoderCounts GetDecoderCounts(Brasque::CodecVendor vendor);

std::u16string GetDebugMonitorText();
// Leaves the counts of what is alive.
void ResetDecodeStatistics();

} // namespace tovrin
