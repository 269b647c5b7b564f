/*
 * Checks the choices made for ProRes clips: whether frames can pass through undecoded, which pixel
 * formats are offered, when a smaller draft size can be decoded, and which format a request ends
 * up with. The tests call free functions with hand-made wrappers, headers and records. Some
 * answers also depend on the host's configuration or on a setting, which a test changes only for
 * its own length.
 */
#include "ProResFormats.h"
#include "BoxBuilder.h"
#include "HostConfiguration.h"
#include "ScopedSetting.h"

#include <Ostrel/PixelFormats.h>
#include <gmock/gmock.h>

namespace {

using namespace Pixels;
using namespace Tarquil;
using namespace Testing;

constexpr FourCC kHQ = "apch"_fourcc;
constexpr FourCC k4444 = "ap4h"_fourcc;

// A progressive Rec. 709 frame of 1080 lines.
Bytes ProResHeader(bool is422, bool hasAlpha)
{
    // The parts add up to the 64 bytes stated in the first word: 26 up to the alpha byte, then 38
    // zeros. The chroma format is in the top two bits of its byte, 2 for 4:2:2 and 3 for 4:4:4.
    return Concat({Be32(64), TextBytes("icpf"), Be16(20), Be16(0), TextBytes("test"), Be16(1920), Be16(1080),
                   Be8(is422 ? 0x80 : 0xc0), Be8(0), Bytes{1, 1, 1}, Be8(hasAlpha ? 2 : 0), Zeros(38)});
}

TEST(ProResFormats, PassingThroughNeedsTheWrapperAndTheFramesToAgree)
{
    const Bytes plain = ProResHeader(true, false), deep = ProResHeader(false, true);
    // How alpha is to be used: the last byte tells premultiplied from ignored. Ignored alpha
    // counts as none, so that wrapper agrees with frames that have no alpha.
    const Bytes premultiplied = Concat({Zeros(9), Be8(1)}), ignored = Concat({Zeros(9), Be8(2)});
    const Bytes inverted = Concat({Be16(0), Be32(2)});
    // Where the two disagree, the subsampling follows the frame, while the matrix and the alpha
    // follow the wrapper. Fields, an embedded look or an unreadable header leave every flag false.
    const struct {
        const char* name;
        ProResWrapper wrapper;
        Bytes header;
        ProResSource expected; // 4:2:2, alpha, Rec. 601, passes through
    } cases[] = {
        {"agreeing", {kHQ, 1080, false, {1, 1, 1}}, plain, {true, false, false, true}},
        {"Rec. 601 in HD", {kHQ, 1080, false, {6, 1, 6}}, plain, {true, false, true, false}},
        {"Rec. 709 in SD", {kHQ, 576}, plain, {true, false, false, false}},
        {"fields", {.codec = kHQ, .height = 1080, .fieldType = FieldType::UpperFirst}, plain, {}},
        {"look", {.codec = kHQ, .height = 1080, .hasEmbeddedLook = true}, plain, {}},
        {"subsampling", {kHQ, 1080}, deep, {false, false, false, false}},
        {"no header", {k4444, 1080, true}, Zeros(64), {}},
        {"alpha", {k4444, 1080, true}, deep, {false, true, false, true}},
        {"alpha only in the frames", {k4444, 1080, false}, deep, {false, false, false, false}},
        {"premultiplied", {k4444, 1080, true, {}, premultiplied}, deep, {false, true, false, false}},
        {"inverted", {k4444, 1080, true, {}, inverted}, deep, {false, true, false, false}},
        {"ignored",
         {k4444, 1080, true, {}, ignored},
         ProResHeader(false, false),
         {false, false, false, true}},
    };
    for (const auto& [name, wrapper, header, expected] : cases)
        EXPECT_EQ(AnalyzeProResSource(wrapper, header), expected) << name;
}

TEST(ProResFormats, ACompositorGets4444AsRGB)
{
    Host::GetConfiguration().applicationType = Vxm::ApplicationType::Compositor;
    // ElementsAre compares the order as well, so the 16-bit format must be offered first.
    EXPECT_THAT(GetProResPixelFormats(k4444, {false, true}).offered, testing::ElementsAre(kARGB16, kARGB8));
    // Besides cleaning up for later tests, this makes the next expectation one for an ordinary
    // host.
    Host::GetConfiguration() = {};
    EXPECT_THAT(GetProResPixelFormats(k4444, {false}).offered,
                testing::ElementsAre(kVUYX8_709, kVUYXFloat_709));
}

TEST(ProResFormats, DraftSizesNeedEightBitsEvenSidesAndNoAlpha)
{
    const auto allows = [](FourCC codec, HostPixelFormat format, int32_t width, int32_t height,
                           int32_t level) {
        return CanDecodeAtDraftSize(codec, Ost::SDKToKlsPixelFormat(format), width, height, level);
    };
    // Each level halves both sides. 1920x1080 gives 480x270 at level 2 but 240x135 at level 3, and
    // the odd height is refused. 4096x208 still gives 512x26 at level 3. Level 4 is refused even
    // where the sides stay even, as in 256x128.
    EXPECT_TRUE(allows(kHQ, kUYVY8_709, 1920, 1080, 2));
    EXPECT_FALSE(allows(kHQ, kUYVY8_709, 1920, 1080, 3));
    EXPECT_TRUE(allows(kHQ, kUYVY8_709, 4096, 208, 3));
    EXPECT_FALSE(allows(kHQ, kUYVY8_709, 4096, 2048, 4));
    EXPECT_FALSE(allows(kHQ, kV210_709, 1920, 1080, 1));
    EXPECT_TRUE(allows(k4444, kVUYX8_709, 1920, 1080, 1));
    EXPECT_FALSE(allows(k4444, kVUYA8_709, 1920, 1080, 1));
    // Lifts the refusal of alpha, so the request that failed just above now succeeds.
    const ScopedSetting all("ProResDirectDecompressor.downsampleAll4444", true);
    EXPECT_TRUE(allows(k4444, kVUYA8_709, 1920, 1080, 1));
}

TEST(ProResFormats, AFullSizeRequestGetsTheDepthThatItsQualityDeserves)
{
    // Only an 8-bit choice at the clip's full width is raised, so 960 and kBGRA16 stay as they
    // are. Allowing low quality lowers the bar by one: quality 2 then gets what otherwise takes 3,
    // and quality 1 gets kV210_709.
    const struct {
        HostPixelFormat chosen;
        int32_t width, quality;
        bool allowsLowQuality;
        HostPixelFormat expected;
    } cases[] = {
        {kBGRA8, 1920, 3, false, kUYVYFloat_709}, {kBGRA16, 1920, 3, false, kBGRA16},
        {kBGRA8, 960, 3, false, kBGRA8},          {kBGRA8, 1920, 2, false, kBGRA8},
        {kBGRA8, 1920, 2, true, kUYVYFloat_709},  {kBGRA8, 1920, 1, true, kV210_709},
    };
    for (const auto& [chosen, width, quality, allowsLowQuality, expected] : cases) {
        FrameDescriptorRec record{.quality = quality,
                                  .chosenFormat = chosen,
                                  .chosenWidth = width,
                                  .allowsLowQuality = allowsLowQuality};
        // The record is changed in place; chosenFormat is both the request and the answer.
        SelectClipFrameDescriptor(GetProResPixelFormats(kHQ, {}), record, 1920, 1080);
        EXPECT_EQ(record.chosenFormat, expected) << width << " wide at quality " << quality;
    }
}

} // namespace
