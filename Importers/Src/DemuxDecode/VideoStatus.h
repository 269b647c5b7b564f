// The answers and frame indices of the MP4 demultiplexer and the demux-decode engine.
#pragma once

#include <Brasque/Decompressor.h>

#include <compare>
#include <concepts>

// A number that can't be mistaken for one of another kind. All bits set means none.
template <typename Tag, std::unsigned_integral Number>
class StrongNumber {
public:
    constexpr StrongNumber() = default;
    constexpr explicit StrongNumber(Number value) : mValue(value) {}

    constexpr Number Get() const { return mValue; }
    constexpr bool IsValid() const { return *this != StrongNumber{}; }
    constexpr StrongNumber Next() const { return StrongNumber(mValue + 1); }
    constexpr auto operator<=>(const StrongNumber&) const = default;

private:
    Number mValue = ~Number{0};
};

namespace tovrin {

using CodingIndex = StrongNumber<struct CodingIndex_, unsigned>;
using DisplayIndex = StrongNumber<struct DisplayIndex_, unsigned>;

inline constexpr char kEngineTrace[] = "MainConceptVideoBrasque";
inline constexpr char kGroupTrace[] = "MainConceptVideoDemuxDecode";
inline constexpr char kDecoderTrace[] = "Pellam";
// What the host's fault reports call the engine.
inline constexpr char kGuardedSource[] = "MainConceptVideoBrasque_DemuxMp4Decode";

enum class MainConceptVideoStatus : int32_t {
    Ok = 0,
    AlreadyPending = 1,
    NoKeyFrame = 1,
    Failed = -1, // also: the decoder stayed busy
    NoFrameBuffer = -2,
    Unavailable = -3, // no demultiplexer or decoder, or an unusable format
    OutOfMemory = -4,
    BadParameter = -5,
    Declined = -6,
    NothingDemultiplexed = -10,
    Unsupported = -15,
    BeyondStream = -18,
    DecodeFailed = -23,
    TimedOut = -24,
};
using VideoStatus = MainConceptVideoStatus;

constexpr bool IsFailure(VideoStatus status)
{
    return status < VideoStatus::Ok;
}

VideoStatus MapVendorStatus(Brasque::CodecErrorType status);

// Logs the exception in flight; for catch-all handlers.
void LogException();

} // namespace tovrin
