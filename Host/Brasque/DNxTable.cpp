/*
 * Answers questions about DNx compression IDs from one table. The queries find their row through
 * FlavorOf or compare the ID with a named constant. An unknown ID gives a flavour with zeros and
 * no level, so it comes out as invalid, without traits, of size 0 and with an empty name, and the
 * callers need no check of their own. Whether a row has a level decides between DNxHD, with its
 * fixed frame size, and DNxHR, whose size grows with the picture.
 */
#include <Brasque/DNx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace Brasque {
namespace {

// Bits that combine: the 4:4:4 rows are both deep and RGB.
enum DNxTraits : unsigned { kPlain = 0, kDeep = 1, kRGB = 2 };

struct DNxFlavor {
    int32_t id = 0;
    unsigned traits = kPlain;
    // DNxHD: of a frame. DNxHR: of the 8,160 macroblocks of a full-HD frame.
    int32_t bytes = 0;
    int32_t thinRasterWidth = 0;
    std::u16string_view level{}; // DNxHR only
};

constexpr int32_t kDNxHD444 = 1256;
constexpr int32_t kDNxHR444 = 1270;
constexpr int32_t kDNxHRHQX = 1271;

constexpr DNxFlavor kDNxFlavors[] = {
    {1235, kDeep, 917'504}, // 1080p
    {1237, kPlain, 606'208},
    {1238, kPlain, 917'504},
    {1253, kPlain, 188'416},
    {1259, kPlain, 417'792, 1440},
    {kDNxHD444, kDeep | kRGB, 1'835'008},
    {1241, kDeep, 917'504}, // 1080i
    {1242, kPlain, 606'208},
    {1243, kPlain, 917'504},
    {1244, kPlain, 606'208, 1440},
    {1260, kPlain, 417'792, 1440},
    {1250, kDeep, 458'752}, // 720p
    {1251, kPlain, 458'752},
    {1252, kPlain, 303'104},
    {1258, kPlain, 212'992, 960},
    {kDNxHR444, kDeep | kRGB, 1'835'008, 0, u"444"},
    {kDNxHRHQX, kDeep, 917'504, 0, u"HQX"},
    {1272, kPlain, 917'504, 0, u"HQ"},
    {1273, kPlain, 606'208, 0, u"SQ"},
    {1274, kPlain, 188'416, 0, u"LB"},
};

DNxFlavor FlavorOf(int32_t id)
{
    const auto* flavor = std::ranges::find(kDNxFlavors, id, &DNxFlavor::id);
    return flavor != std::end(kDNxFlavors) ? *flavor : DNxFlavor{};
}

int32_t DNxHRFrameBytes(const DNxFlavor& flavor, int64_t width, int64_t height)
{
    // For ID 1271 at 3840 by 2160 there are 240 * 135 = 32,400 blocks. 32,400 * 917,504 / 8,160 is
    // 3,643,030, which rounds to 889 granules of 4,096, or 3,641,344 bytes.
    constexpr int64_t kBlockSize = 16, kFullHDBlocks = 8160, kGranule = 4096, kSmallest = 8192;
    const int64_t blocks = ((width + kBlockSize - 1) / kBlockSize) * ((height + kBlockSize - 1) / kBlockSize);
    // The limit on blocks also keeps the product below within 64 bits.
    if (width <= 0 || height <= 0 || blocks > INT32_MAX) return 0;
    const int64_t bytes = (blocks * flavor.bytes / kFullHDBlocks + kGranule / 2) / kGranule * kGranule;
    // Tiny pictures get the smallest size. One too large for the result gives 0, which
    // DNxDecompressor takes as a refusal.
    return bytes <= INT32_MAX ? static_cast<int32_t>(std::max(bytes, kSmallest)) : 0;
}

// The names give megabits a second to the nearest five, but for the offline flavour's 36.
int64_t NominalMegabits(const DNxFlavor& flavor, zebmediatypes::FrameRate rate)
{
    constexpr double kBitsPerMegabit = 1e6;
    constexpr int kStep = 5, kOffline = 36;
    // Divided as a double, so rates that aren't whole numbers keep their fraction.
    const double framesPerSecond = static_cast<double>(zebmediatypes::kTicksPerSecond) / rate.TicksPerFrame();
    const double megabits = framesPerSecond * flavor.bytes * CHAR_BIT / kBitsPerMegabit;
    // 917,504 bytes at 25 frames a second make 183.5 megabits, named 185. 188,416 bytes make 36.2
    // at 24 frames and 37.7 at 25, which would round to 35 and 40; the window up to 38 names both
    // 36.
    return megabits >= kOffline && megabits < kOffline + 2 ? kOffline
                                                           : std::llround(megabits / kStep) * kStep;
}

} // namespace

bool GetIsValidCompressionID(int32_t id)
{
    return FlavorOf(id).id != 0;
}

bool IsRGBFlavor(int32_t id)
{
    return FlavorOf(id).traits & kRGB;
}

bool IsDeepDNxHDFlavor(int32_t id)
{
    return FlavorOf(id).traits & kDeep;
}

bool IsDNx4441080P(int32_t id)
{
    return id == kDNxHD444;
}

bool IsDNxHR_444(int32_t id)
{
    return id == kDNxHR444;
}

bool IsDNxHR_HQX(int32_t id)
{
    return id == kDNxHRHQX;
}

int32_t GetCompressedFrameSizeFromCompressionID(int32_t id, int32_t width, int32_t height)
{
    const DNxFlavor flavor = FlavorOf(id);
    return flavor.level.empty() ? flavor.bytes : DNxHRFrameBytes(flavor, width, height);
}

int32_t GetDNxOverrideThinRasterSize(int32_t id)
{
    return FlavorOf(id).thinRasterWidth;
}

std::u16string MakeDNxHDString(int32_t id, zebmediatypes::FrameRate rate)
{
    const DNxFlavor flavor = FlavorOf(id);
    if (flavor.id == 0) return {};
    if (!flavor.level.empty()) return u"DNxHR " + std::u16string(flavor.level);
    const int64_t megabits = NominalMegabits(flavor, rate);
    // A frame rate so low that the figure rounds to 0 leaves the number out of the name.
    if (megabits == 0) return u"DNxHD";
    // At 25 frames a second, ID 1235 gives "DNxHD 185X" and 1238, with the same size but 8 bits,
    // "DNxHD 185".
    const std::string name = "DNxHD " + std::to_string(megabits) + (flavor.traits & kDeep ? "X" : "");
    // Widening char by char is enough, since the name is plain ASCII.
    return {name.begin(), name.end()};
}

} // namespace Brasque
