#include "ChannelLayouts.h"

#include "BoxReader.h"

#include <algorithm>

namespace QT {
namespace {

// A layout is a text with a letter for each channel: L, R, C, F (low frequencies), l and r (the surrounds),
// a and b (a further surround pair, at the sides or the rear), and a dot for anything else.
constexpr std::string_view kSpeakers = "LRCFlr";
constexpr char kOtherSpeaker = '.';

constexpr uint32_t kLayoutByLabels = 0;
constexpr uint32_t kLayoutByBitmap = 1;

// By the high half of the layout tag.
constexpr std::pair<uint32_t, std::string_view> kTaggedLayouts[] = {
    {101, "LR"},       {102, "LR"},       {108, "LRlr"},     {109, "LRlrC"},    {113, "LRC"},
    {114, "CLR"},      {115, "LRC."},     {116, "CLR."},     {117, "LRClr"},    {118, "LRlrC"},
    {119, "LCRlr"},    {120, "CLRlr"},    {121, "LRCFlr"},   {122, "LRlrCF"},   {123, "LCRlrF"},
    {124, "CLRlrF"},   {125, "LRCFlr."},  {126, "LRCFlr.."}, {127, "C..LRlrF"}, {128, "LRCFlrab"},
    {129, "LRlrCF.."}, {130, "LRCFlr.."}, {132, "LRlr"},
};

char SpeakerOfLabel(uint32_t label)
{
    constexpr uint32_t kLeftSide = 10;
    constexpr uint32_t kLeftRear = 33;
    if (label >= 1 && label <= kSpeakers.size()) return kSpeakers[label - 1];
    if (label == kLeftSide || label == kLeftRear) return 'a';
    if (label == kLeftSide + 1 || label == kLeftRear + 1) return 'b';
    return kOtherSpeaker;
}

std::string LayoutOfLabels(FieldReader& reader)
{
    constexpr size_t kChannelDescriptionSize = 20;
    const EntryTable channels(reader, kChannelDescriptionSize);
    std::string layout;
    for (size_t i = 0; i < channels.Count(); ++i)
        layout += SpeakerOfLabel(channels[i].U32());
    return layout;
}

// Bit n stands for label n + 1.
std::string LayoutOfBitmap(uint32_t bitmap)
{
    std::string layout;
    for (; bitmap != 0; bitmap &= bitmap - 1)
        layout += SpeakerOfLabel(std::countr_zero(bitmap) + 1);
    return layout;
}

std::string ParseLayout(ByteSpan payload)
{
    FullBoxReader reader(payload);
    const uint32_t tag = reader.U32() >> 16;
    const uint32_t bitmap = reader.U32();
    if (tag == kLayoutByLabels) return LayoutOfLabels(reader);
    if (tag == kLayoutByBitmap) return LayoutOfBitmap(bitmap);
    for (const auto& [knownTag, layout] : kTaggedLayouts) {
        if (knownTag == tag) return std::string(layout);
    }
    return {};
}

ChannelMap MapOfLayout(std::string layout)
{
    if (layout.find_first_of("lr") == std::string::npos) {
        std::ranges::replace(layout, 'a', 'l');
        std::ranges::replace(layout, 'b', 'r');
    }
    ChannelMap map;
    for (const char speaker : kSpeakers) {
        const size_t channel = layout.find(speaker);
        map.push_back(channel == std::string::npos ? kNoChannel : static_cast<int32_t>(channel));
    }
    for (int32_t channel = 0; channel < std::ssize(layout); ++channel) {
        if (std::ranges::find(map, channel) == map.end()) map.push_back(channel);
    }
    map.resize(layout.size());
    return map;
}

} // namespace

std::optional<ChannelMap> ParseChannelMap(ByteSpan payload, uint32_t channelCount)
{
    if (payload.empty()) return std::nullopt;
    const std::string layout = Attempt([payload] { return ParseLayout(payload); }).value;
    if (layout.size() != channelCount || layout.find_first_of(kSpeakers) == std::string::npos)
        return std::nullopt;

    // One or two channels are played whatever they are labelled, so no map may silence them.
    if (channelCount <= 2 && layout != "LR" && layout != "RL") return std::nullopt;
    return MapOfLayout(layout);
}

} // namespace QT
