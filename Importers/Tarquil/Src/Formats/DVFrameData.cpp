/*
 * Gathers facts from a DV frame once, at construction, and later turns the aspect pack into the
 * host's code. The pack comes from the movie's user data or from the frame.
 */
#include "DVFrameData.h"

#include "ByteFields.h"

namespace Tarquil {

namespace {

std::optional<DVAspectPack> AspectPackOf(const CDVFrame& frame, std::span<const uint8_t> userData)
{
    enum Word : size_t { kIsPresent, kIsWideScreen, kValue, kWordCount };
    // Only user data of exactly 12 bytes, three little-endian words, is used. A first word of 0
    // then means no pack, even if the frame has one.
    if (userData.size() != kWordCount * sizeof(uint32_t)) return frame.IsWideScreen();

    const auto word = [&](Word index) {
        return *Importer::LittleEndianAt<uint32_t>(userData, index * sizeof(uint32_t));
    };
    if (word(kIsPresent) == 0) return std::nullopt;
    return DVAspectPack{word(kIsWideScreen) != 0, word(kValue)};
}

} // namespace

DVFrameData::DVFrameData(const CDVFrame& frame, std::span<const uint8_t> userData)
    : aspectPack(AspectPackOf(frame, userData)),
      is60Hz(frame.Is60Hz()),
      isWide(frame.GetSourceControl().value_or(DVDisplayMode::Normal) != DVDisplayMode::Normal),
      timecode(frame.GetTimecode()),
      recordingTime(frame.GetRecordingTime()),
      recordingDate(frame.GetRecordingDate())
{}

uint32_t DVFrameData::FormatCode() const
{
    constexpr std::array<uint32_t, 5> kNormalCodes = {5, 1, 2, 3, 4};
    constexpr std::array<uint32_t, 5> kWideScreenCodes = {7, 8, 9, 10, 6};
    // Values from 5 up have no code. A wide-screen value of 4 gives 6, a normal value of 0 gives
    // 5.
    if (!aspectPack || aspectPack->value >= kNormalCodes.size()) return 0;
    return (aspectPack->isWideScreen ? kWideScreenCodes : kNormalCodes)[aspectPack->value];
}

} // namespace Tarquil
