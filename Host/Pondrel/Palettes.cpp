/*
 * Works out the colours that indexed pixels stand for, as words with kOpaque in the top byte.
 * ParsePalette() prefers the table stored in a description and falls back to StandardPalette()
 * when no table follows or it is cut short. Both turn the depth into a number of colours with
 * ColorCount(), and a depth that isn't indexed ends there with an empty result. The colour makers
 * leave the top byte at 0, and Opaque() fills it on the way out.
 */
#include "Palettes.h"

#include <array>
#include <optional>

namespace QT {
namespace {

using Palette = std::vector<uint32_t>;

constexpr uint16_t kGreyDepths = 32; // Added to the number of bits.
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kRedStep = 0x010000;
constexpr uint32_t kGreenStep = 0x000100;
constexpr uint32_t kBlueStep = 0x000001;
constexpr uint32_t kGreyStep = kRedStep | kGreenStep | kBlueStep;

// From white to black.
Palette Greys(size_t count)
{
    Palette palette;
    // The count must be at least 2 because of the division, and ColorCount() gives no less. Four
    // greys come out as 0xFF, 0xAA, 0x55 and 0x00, each copied into the three components by
    // kGreyStep.
    for (size_t i = 0; i < count; ++i)
        palette.push_back(kGreyStep * (UINT8_MAX - i * UINT8_MAX / (count - 1)));
    return palette;
}

// A colour cube without its black, then the levels between the cube's in red, green, blue and grey, then
// black.
Palette Standard256Colors()
{
    constexpr std::array<uint32_t, 6> kCubeLevels = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    constexpr std::array<uint32_t, 10> kRampLevels = {0xEE, 0xDD, 0xBB, 0xAA, 0x88,
                                                      0x77, 0x55, 0x44, 0x22, 0x11};
    Palette palette;
    for (const uint32_t red : kCubeLevels) {
        for (const uint32_t green : kCubeLevels) {
            for (const uint32_t blue : kCubeLevels)
                palette.push_back(red * kRedStep | green * kGreenStep | blue * kBlueStep);
        }
    }
    // The cube ends with black, which is taken off so that it can come last: 215 + 4 * 10 + 1
    // makes 256.
    palette.pop_back();
    for (const uint32_t step : {kRedStep, kGreenStep, kBlueStep, kGreyStep}) {
        for (const uint32_t level : kRampLevels)
            palette.push_back(level * step);
    }
    palette.push_back(0);
    return palette;
}

Palette StandardColors(size_t count)
{
    switch (count) {
    case 4: return {0xFFFFFF, 0xACACAC, 0x555555, 0x000000};
    case 16:
        return {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
                0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    case 256: return Standard256Colors();
    // A count of 2 lands here too and gives white and black.
    default: return Greys(count);
    }
}

// Empty, with nothing read, when the table that was announced isn't there.
Palette ParseColorTable(FieldReader& reader)
{
    constexpr size_t kSeedAndFlags = 6;
    constexpr size_t kEntrySize = 8; // An index, which writers don't keep up, and 16 bits of each component.
    // Reading goes through a copy, and the caller's reader catches up once the whole table has
    // been taken.
    FieldReader table = reader;
    if (table.Remaining() < kSeedAndFlags + sizeof(uint16_t)) return {};
    // The table stores its last index, so 255 means 256 entries.
    const size_t count = table.Skip(kSeedAndFlags).U16() + size_t{1};
    if (table.Remaining() < count * kEntrySize) return {};

    Palette palette(count);
    for (uint32_t& color : palette) {
        table.Skip(sizeof(uint16_t));
        for (const uint32_t step : {kRedStep, kGreenStep, kBlueStep})
            color |= step * (table.U16() >> 8);
    }
    reader = table;
    return palette;
}

} // namespace

namespace {

std::optional<size_t> ColorCount(uint16_t depth)
{
    // A depth of 40 is 8 bits of grey, while 32 itself isn't above the bias and is turned down
    // like 16 or 24.
    const int bits = depth > kGreyDepths ? depth - kGreyDepths : depth;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return std::nullopt;
    return size_t{1} << bits;
}

std::vector<uint32_t> Opaque(Palette palette, size_t count)
{
    // A table of 10 entries at 4 bits gains 6 blacks, and a longer one is cut, so the palette
    // covers exactly the values a pixel can hold.
    palette.resize(count);
    for (uint32_t& color : palette)
        color |= kOpaque;
    return palette;
}

} // namespace

std::vector<uint32_t> StandardPalette(uint16_t depth)
{
    const std::optional<size_t> count = ColorCount(depth);
    if (!count) return {};
    return Opaque(depth > kGreyDepths ? Greys(*count) : StandardColors(*count), *count);
}

std::vector<uint32_t> ParsePalette(FieldReader& reader, uint16_t depth)
{
    const bool tableFollows = reader.I16() == 0;
    const std::optional<size_t> count = ColorCount(depth);
    if (!count) return {};
    Palette palette = tableFollows ? ParseColorTable(reader) : Palette();
    return palette.empty() ? StandardPalette(depth) : Opaque(std::move(palette), *count);
}

} // namespace QT
