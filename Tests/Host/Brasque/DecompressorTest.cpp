/*
 * Runs the decompressors on clips that ffmpeg encoded and compares the pictures with ffmpeg's own
 * decode. The kCodecCases table drives the EveryCodec suite, which checks exact and scaled
 * pictures and then damaged samples. Later tests take a row's clip by name, or make a clip of
 * their own, for what is peculiar to one codec or to asynchronous calls. Damage is tried on a
 * decompressor that has just decoded another picture, so that leftovers would show. The random
 * generators have fixed seeds, so a failure can be repeated.
 */
#include "CodedClip.h"
#include "HostConfiguration.h"
#include "Palettes.h"

#include <Brasque/DNx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <random>
#include <thread>

using namespace Brasque;
using namespace Pixels;
using namespace Testing;

namespace {

const std::string kSmall = "208x112";
const std::string kSoft = "gblur=sigma=6,"; // so that chroma filters agree
// The test pattern is RGB, so ffmpeg has to be told which matrix to encode it with.
const std::string kRec709 = "scale=out_color_matrix=bt709";
// Ends at the option's name, so that a case goes on with the class number and whatever follows it.
const std::string kAVCIntra = "-c:v libx264 -colorspace bt709 -avcintra-class ";

// One encoding and what its decode is compared with. A row with kInvalid as its exact format skips
// the comparison to the bit. A row without other formats skips the approximate comparison at full
// size, but is still compared at a half and a quarter.
struct CodecCase {
    std::string name;
    CodecType codec;
    std::string size, encoding, filters;
    // The format in which the decode must equal ffmpeg's to the bit, and how ffmpeg is asked for it.
    HostPixelFormat exactFormat;
    std::string exactArguments;
    std::vector<HostPixelFormat> otherFormats;
    // The matrix that ffmpeg is to assume when it turns the movie into BGRA for the approximate
    // comparison. It has to agree with the one that the filters encoded with.
    std::string matrix = "bt601";
    int32_t setting = 0; // the DNx compression ID or the AVC-Intra table index
    // Applied to ffmpeg's picture before it is compared. The IMX row has 512 coded rows, of which
    // crop=iw:486:0:26 drops the top 26 and leaves 486.
    std::string crop = "null";
};

// The names must be unique and made of letters, digits or underscores: MakeClip finds a row by its
// name, and the clip's file and the GoogleTest cases are named after it.
const CodecCase kCodecCases[] = {
    {"ProRes422",
     "apch"_fourcc,
     "202x110",
     "-c:v prores_ks -profile:v hq -pix_fmt yuv422p10le",
     "null",
     kV210_601,
     "-c:v v210",
     {kUYVY8_601, kUYVYFloat_601, kBGRA8}},
    {"ProResFields",
     "apcn"_fourcc,
     kSmall,
     "-c:v prores_ks -flags +ildct -pix_fmt yuv422p10le -bsf:v prores_metadata=colorspace=bt709",
     kRec709,
     kV210_709,
     "-c:v v210",
     {kUYVY8_709, kBGRX16},
     "bt709"},
    {"ProRes4444",
     "ap4h"_fourcc,
     kSmall,
     "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le",
     kWithAlpha,
     kInvalid,
     "",
     {kARGB16, kARGB8, kVUYA8_601, kVUYAFloat_601}},
    {"DNxHD",
     kCodecDNx,
     "960x720",
     "-c:v dnxhd -b:v 42M -pix_fmt yuv422p",
     kRec709,
     kUYVY8_709,
     "-pix_fmt uyvy422",
     {kVUYA8_709},
     "bt709",
     1258},
    {"DNxHRHQX",
     kCodecDNx,
     "256x120",
     "-c:v dnxhd -profile:v dnxhr_hqx -pix_fmt yuv422p10le",
     kRec709,
     kV210_709,
     "-c:v v210",
     {kUYVY8_709, kVUYAFloat_709},
     "bt709",
     1271},
    {"DNxHR444",
     kCodecDNx,
     "256x120",
     "-c:v dnxhd -profile:v dnxhr_444 -pix_fmt yuv444p10le",
     kRec709,
     kInvalid,
     "",
     {kBGRX16, kBGRX8, kRGB10},
     "bt709",
     1270},
    {"DNxHRRGB",
     kCodecDNx,
     "256x120",
     "-c:v dnxhd -profile:v dnxhr_444 -pix_fmt gbrp10le",
     "null",
     kInvalid,
     "",
     {kBGRX16, kBGRAFloat, kRGB10},
     "bt709",
     1270},
    {"AVCIntra100",
     kCodecAVCIntra,
     "1280x720",
     kAVCIntra + "100 -r 50 -pix_fmt yuv422p10le",
     kRec709,
     kV210_709,
     "-c:v v210",
     {},
     "bt709",
     13},
    // Deblocked across the edges of its slices, which slice threads do only once all are decoded.
    {"H264DeblockedSlices",
     kCodecAVCIntra,
     "256x128",
     "-c:v libx264 -colorspace bt709 -pix_fmt yuv422p10le -slices 4 -g 1 -x264-params repeat-headers=1"
     " -tag:v ai12",
     kRec709,
     kV210_709,
     "-c:v v210",
     {},
     "bt709"},
    {"AVCIntra50",
     kCodecAVCIntra,
     "960x720",
     kAVCIntra + "50 -r 50 -pix_fmt yuv420p10le",
     kRec709,
     kP010,
     "-pix_fmt p010le",
     {kV210_709},
     "bt709",
     3},
    {"IMX",
     kCodecIMX,
     "720x512",
     "-c:v mpeg2video -pix_fmt yuv422p -g 1 -flags +ildct+low_delay -q:v 2 -r 30000/1001 -tag:v mx3n"
     " -strict unofficial -bsf:v imxdump",
     "null",
     kYUYV8_601,
     "-pix_fmt yuyv422",
     {kBGRA8},
     "bt601",
     0,
     "crop=iw:486:0:26"},
    {"JPEG",
     "jpeg"_fourcc,
     kSmall,
     "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p",
     "null",
     kMPEG4PlanarFull_601,
     "-pix_fmt yuvj420p",
     {kVUYX8_601, kVUYX8_709}},
    {"PNG", "png "_fourcc, "203x111", "-c:v png -pix_fmt rgba", kWithAlpha, kBGRA8, "-pix_fmt bgra", {}},
    {"PNGDeep", "png "_fourcc, kSmall, "-c:v png -pix_fmt rgb48be", "null", kInvalid, "", {kBGRA8}},
    {"PNGGrey", "png "_fourcc, kSmall, "-c:v png -pix_fmt gray", "null", kBGRA8, "-pix_fmt bgra", {}},
    {"CineForm",
     "CFHD"_fourcc,
     kSmall,
     "-c:v cfhd -pix_fmt yuv422p10le",
     "null",
     kV210_601,
     "-c:v v210",
     {kUYVY8_601, kBGRX8}},
    {"CineFormAlpha",
     "CFHD"_fourcc,
     kSmall,
     "-c:v cfhd -pix_fmt gbrap12le",
     kWithAlpha,
     kInvalid,
     "",
     {kBGRA16, kBGRA8}},
    {"Hap", kCodecHap, kSmall, "-c:v hap", "null", kBGRA8, "-pix_fmt bgra", {}},
    {"HapAlpha", kCodecHap, kSmall, "-c:v hap -format hap_alpha", kWithAlpha, kBGRA8, "-pix_fmt bgra", {}},
    {"HapQ", kCodecHap, kSmall, "-c:v hap -format hap_q", "null", kBGRA8, "-pix_fmt bgra", {}},
    {"Animation",
     kCodecAnimation,
     kSmall,
     "-c:v qtrle -g 1 -pix_fmt argb",
     kWithAlpha,
     kARGB8,
     "-pix_fmt argb",
     {}},
};

// A DNx row's setting goes into the codec params as the compression ID, while an AVC-Intra row's
// reaches the decompressor as a property. The blur comes ahead of the row's own filters, so the
// alpha that kWithAlpha draws isn't blurred.
CodedClip MakeClip(const CodecCase& codec)
{
    CodedClip clip(codec.name, codec.size, codec.encoding, kSoft + codec.filters);
    if (codec.codec == kCodecDNx)
        clip.params = MakeDNxHDCodecParams(kInvalid, codec.setting, 4, DNxAlphaType::None);
    clip.properties.Set(Property::kSPSTableIndex, codec.setting);
    return clip;
}

CodedClip MakeClip(std::string_view name)
{
    // The name has to be one of the table's, since the row that is found is used unchecked.
    return MakeClip(*std::ranges::find(kCodecCases, name, &CodecCase::name));
}

FrameFormat FormatOf(const CodedClip& clip, HostPixelFormat pixels, int divisor = 1)
{
    // The division rounds down: 202 x 110 at a quarter is 50 x 27. ffmpeg is given the same result
    // as its target, so the two pictures have equal sizes.
    return {clip.video.width / divisor, clip.video.height / divisor, pixels};
}

// GoogleTest finds this beside the type, and PrintToStringParamName makes the test's name from
// what it prints.
void PrintTo(const CodecCase& codec, std::ostream* out)
{
    *out << codec.name;
}

// Gives each test a clip and a decompressor of its own. The decompressor is begun once, for BGRA
// at full size, and the tests then ask it for other formats and sizes without beginning again.
class EveryCodec : public testing::TestWithParam<CodecCase> {
protected:
    // Far below what a wrong matrix or range gives on the test pattern's saturated colours.
    void ExpectLikeFfmpeg(const std::vector<HostPixelFormat>& formats, int divisor)
    {
        // Just the width and height are used. The pixel format is a filler.
        const FrameFormat size = FormatOf(mClip, kBGRA8, divisor);
        // ffmpeg scales its picture to the wanted size by averaging areas, and its first frame
        // becomes the reference for sample 0.
        const Bytes expected =
            mClip.Expected("-vf " + GetParam().crop + ",scale=" + std::to_string(size.width) + ":" +
                           std::to_string(size.height) +
                           ":flags=area+accurate_rnd+full_chroma_int:in_color_matrix=" + GetParam().matrix +
                           " -pix_fmt bgra")[0];
        for (const HostPixelFormat format : formats) {
            auto picture = Decode(*mDecompressor, mClip.samples[0], FormatOf(mClip, format, divisor));
            ASSERT_TRUE(picture);
            // The picture is converted to BGRA before it is compared. The mean difference allowed
            // grows with the reduction: 1.75 at full size, 3.5 at a half and 7 at a quarter.
            EXPECT_LE(MeanDifference(picture->As(kBGRA8).TopDown(), expected), 1.75 * divisor)
                << picture->format.components << " at 1/" << divisor;
        }
    }

    // Declared ahead of the decompressor, since members are initialized in the order of
    // declaration and Begin needs a finished clip.
    CodedClip mClip = MakeClip(GetParam());
    DecompressorPtr mDecompressor = mClip.Begin(GetParam().codec);
};

} // namespace

TEST_P(EveryCodec, DecodesAsFfmpegDoesInEveryFormatAndSize)
{
    const CodecCase& codec = GetParam();
    if (codec.exactFormat != kInvalid) {
        const auto expected = mClip.Expected("-vf " + codec.crop + " " + codec.exactArguments);
        // Going back, repeating a frame and going forward again would show up a decoder that leans
        // on the picture before.
        for (const int index : {1, 0, 0, 1}) {
            auto picture = Decode(*mDecompressor, mClip.samples[index], FormatOf(mClip, codec.exactFormat));
            ASSERT_TRUE(picture);
            EXPECT_TRUE(picture->TopDown() == expected[index]) << "frame " << index;
        }
    }
    if (!codec.otherFormats.empty()) ExpectLikeFfmpeg(codec.otherFormats, 1);
    // These two sizes are checked for each row, even for one that lists no other formats.
    ExpectLikeFfmpeg({kBGRA8}, 2);
    ExpectLikeFfmpeg({kBGRA16}, 4);
}

TEST_P(EveryCodec, DamageStaysInItsOwnFrame)
{
    const FrameFormat format = FormatOf(mClip, kUYVY8_709);
    // The reference is sample 1 while the damage below goes into sample 0, so a leftover from a
    // damaged picture would differ from it.
    const Bytes sound = Decode(*mDecompressor, mClip.samples[1], format).value().bytes;
    EXPECT_FALSE(Decode(*mDecompressor, {0, 0, 0, 7, 0, 0, 0}, format));
    EXPECT_FALSE(Decode(*mDecompressor, {}, format));
    std::mt19937 random(1);
    for (int round = 0; round < 6; ++round) {
        Bytes damaged = mClip.samples[0];
        // Rounds 0 and 3 also cut the sample to a quarter at most: one of 4000 bytes is left with
        // 1 to 1000. The added 1 keeps it from being empty, as the remainder by its size is taken
        // below.
        if (round % 3 == 0) damaged.resize(random() % (damaged.size() / 4) + 1);
        // Even rounds spoil bytes anywhere, and odd ones the first 100, where the headers are.
        const size_t reach = round % 2 == 0 ? damaged.size() : std::min<size_t>(damaged.size(), 100);
        for (int flips = 0; flips < 8; ++flips)
            damaged[random() % reach] = random();
        // The result doesn't matter, since damage may or may not be noticed. What counts is that
        // the next whole picture comes out as before.
        Decode(*mDecompressor, damaged, format);
        EXPECT_TRUE(Decode(*mDecompressor, mClip.samples[1], format).value().bytes == sound)
            << "round " << round;
    }
}

// Else a clip read in another order would show another frame where it is damaged.
TEST_P(EveryCodec, ADamagedPictureGivesTheSameWhateverWasDecodedBefore)
{
    const FrameFormat format = FormatOf(mClip, kUYVY8_709);
    enum Damage { kCutShort, kFlippedNearTheStart, kFlippedAnywhere };
    std::mt19937 random(3);
    for (int round = 0; round < 9; ++round) {
        // Each kind of damage gets three of the nine rounds.
        const auto damage = static_cast<Damage>(round % 3);
        Bytes damaged = mClip.samples[0];
        if (damage == kCutShort) damaged.resize(random() % damaged.size());
        const size_t reach =
            damage == kFlippedNearTheStart ? std::min<size_t>(damaged.size(), 64) : damaged.size();
        // The value is between 1 and 255, so the exclusive or does change the byte that it hits. A
        // sample that was cut may be empty, and testing for that kind first keeps its size of 0
        // out of the remainder.
        for (int flips = 0; damage != kCutShort && flips < 4; ++flips)
            damaged[random() % reach] ^= 1 + random() % 255;
        // A failed decode leaves its entry empty. The two entries are then equal if both decodes
        // failed or if both gave the same bytes, but not if one failed and the other didn't.
        std::optional<Bytes> afterEach[2];
        for (const int before : {0, 1}) {
            ASSERT_TRUE(Decode(*mDecompressor, mClip.samples[before], format));
            // Animation changes the picture before unless it is told that a key frame follows.
            if (GetParam().codec == kCodecAnimation) mDecompressor->Flush();
            if (auto picture = Decode(*mDecompressor, damaged, format)) afterEach[before] = picture->bytes;
        }
        EXPECT_TRUE(afterEach[0] == afterEach[1])
            << "round " << round << (afterEach[0] ? " decoded" : " failed") << " after the first, "
            << (afterEach[1] ? "decoded" : "failed") << " after the second";
    }
}

// Makes each TEST_P above into one test for each row, such as
// Brasque/EveryCodec.DamageStaysInItsOwnFrame/PNG.
INSTANTIATE_TEST_SUITE_P(Brasque, EveryCodec, testing::ValuesIn(kCodecCases),
                         testing::PrintToStringParamName());

TEST(Decompressor, APictureOfAnotherSizeIsScaledUnlessItIsVast)
{
    CodedClip clip = MakeClip("ProRes422");
    // The samples hold pictures of 202 x 110, but the decompressor is begun for 16 x 16 and asked
    // for that size, so it has to scale.
    clip.video.width = clip.video.height = 16;
    const auto decompressor = clip.Begin("apch"_fourcc);
    EXPECT_TRUE(Decode(*decompressor, clip.samples[0], FormatOf(clip, kV210_601)));

    // One-bit pixels keep a picture of 2400 x 2400 small as a sample. It is decoded to 16 x 16
    // when the decompressor was begun for its real size, and refused when it was begun for 16 x
    // 16.
    const CodedClip vast("vast", "16x16", "-c:v png -pix_fmt monob", "scale=2400:2400", 1);
    EXPECT_TRUE(Decode(*vast.Begin("png "_fourcc), vast.samples[0], FormatOf(clip, kBGRA8)));
    EXPECT_FALSE(Decode(*clip.Begin("png "_fourcc), vast.samples[0], FormatOf(clip, kBGRA8)));
}

TEST(Decompressor, AnAsynchronousDecodeCompletesOnceWithItsResult)
{
    const CodedClip clip = MakeClip("ProRes422");
    const auto decompressor = clip.Begin("apch"_fourcc);
    const FrameFormat format = FormatOf(clip, kV210_601);
    const OwnedFrame frame(format), smaller(FormatOf(clip, kV210_601, 2));
    // The list has no lock and nothing below waits, so this test needs the completions to come
    // before the calls return. The samples are passed without an owner and one of them is a
    // temporary, which needs the same.
    std::vector<std::pair<CodecErrorType, Qpix>> completions;
    const auto start = [&](const Bytes& sample, Qpix into) {
        const auto record = [&](CodecErrorType result, Qpix done) { completions.emplace_back(result, done); };
        EXPECT_EQ(decompressor->DecompressPixelsAsync(record, {sample}, format, into, {}),
                  CodecErrorType::None);
    };
    start(clip.samples[1], frame.Get());
    start(clip.samples[0], nullptr);
    start(clip.samples[0], smaller.Get());
    start(Bytes(100, 7), frame.Get());
    decompressor->EndDecompression();
    // After the end there is nothing left to decode with, yet the call is still accepted and the
    // error comes with the completion.
    start(clip.samples[0], frame.Get());

    using enum CodecErrorType;
    // Failures show up here alone, since each call itself returned None. A null frame completes
    // without an error, while one that is smaller than the stated format is a bad parameter.
    EXPECT_EQ(completions, (decltype(completions){{None, frame.Get()},
                                                  {None, nullptr},
                                                  {BadParameter, smaller.Get()},
                                                  {DecodeFailed, frame.Get()},
                                                  {BadParameter, frame.Get()}}));
    // Two later requests for this frame failed, and neither may have written to it: it still holds
    // sample 1.
    EXPECT_TRUE(frame.Picture().bytes == clip.Expected("-c:v v210")[1]);
}

TEST(AVCIntra, DecodesWithoutParameterSetsAndWithLengthsForStartCodes)
{
    const std::string fields = " -flags +ildct+ilme -top 1";
    const std::string lengths = " -f mp4";
    const struct {
        int32_t tableIndex;
        std::string size, encoding;
    } cases[] = {{3, "960x720", "50 -r 50 -pix_fmt yuv420p10le"},
                 {13, "1280x720", "100 -r 50 -pix_fmt yuv422p10le"},
                 {9, "1440x1080", "50 -pix_fmt yuv420p10le"},
                 {16, "1920x1080", "100 -pix_fmt yuv422p10le" + lengths},
                 {8, "1440x1080", "50 -pix_fmt yuv420p10le" + fields + lengths},
                 {17, "1920x1080", "100 -pix_fmt yuv422p10le" + fields}};
    // One decompressor serves all the cases and is begun anew for each, so that anything kept from
    // the case before would spoil the next picture.
    DecompressorPtr shared;
    ASSERT_EQ(CodecFactory::MakeDecompressor(kCodecAVCIntra, shared, CodecVendor::MainConcept),
              CodecErrorType::None);
    for (const auto& [tableIndex, size, encoding] : cases) {
        const CodedClip whole("whole-" + size, size, kAVCIntra + encoding, "null", 1);
        // Unit types 7 and 8 are the sequence and picture parameter sets. The whole clip keeps
        // them, and so provides the expected picture.
        CodedClip clip("bare-" + size, size, kAVCIntra + encoding + " -bsf:v filter_units=remove_types=7|8",
                       "null", 1);
        // A start code of 0 0 0 1 has a 1 at index 3, where these lengths have another value. This
        // makes sure that the movie has the form that the case is meant to test.
        ASSERT_EQ(clip.samples[0][3] != 1, encoding.ends_with(lengths));
        const bool is422 = encoding.starts_with("100");
        const FrameFormat format = FormatOf(clip, is422 ? kV210_709 : kP010);
        const Bytes expected = whole.Expected(is422 ? "-c:v v210" : "-pix_fmt p010le")[0];
        // With the parameter sets taken out of the samples, the index is what identifies them to
        // the decompressor.
        clip.properties.Set(Property::kSPSTableIndex, tableIndex);
        ASSERT_EQ(shared->BeginDecompression(format, {}, clip.properties), CodecErrorType::None);
        EXPECT_TRUE(Decode(*shared, clip.samples[0], format).value().bytes == expected) << tableIndex;
    }
}

// Slice threads leave the slices that they fail to decode as the picture before had them.
TEST(AVCIntra, ADamagedPictureShowsNothingOfTheOneBefore)
{
    const CodedClip clip = MakeClip("AVCIntra100");
    const auto decompressor = clip.Begin(kCodecAVCIntra);
    const FrameFormat format = FormatOf(clip, kV210_709);
    std::mt19937 random(2);
    for (int round = 0; round < 4; ++round) {
        // Past the parameter sets and the first slice header, so that the slices still look whole.
        Bytes damaged = clip.samples[0];
        // The first 1000 bytes are left alone, so the sample has to be longer than that.
        for (int flips = 0; flips < 8; ++flips)
            damaged[1000 + random() % (damaged.size() - 1000)] = random();
        std::optional<Bytes> afterEach[2];
        for (const int before : {0, 1}) {
            Decode(*decompressor, clip.samples[before], format);
            if (auto picture = Decode(*decompressor, damaged, format)) afterEach[before] = picture->bytes;
        }
        EXPECT_TRUE(afterEach[0] == afterEach[1]) << "round " << round;
    }
}

// A new decoder costs a CineForm picture about a quarter more, so one serves while the pictures are whole.
TEST(CineForm, ADecoderServesUntilAPictureIsCutShort)
{
    const CodedClip clip = MakeClip("CineForm");
    const auto decompressor = clip.Begin("CFHD"_fourcc);
    const FrameFormat format = FormatOf(clip, kV210_601);
    // Counts the decoders opened, and is taken down however the test ends.
    struct OpenCount {
        int opened = 0;
        OpenCount()
        {
            Host::GetConfiguration().beforePictureDecoder = [this](int64_t) { ++opened; };
        }
        ~OpenCount() { Host::GetConfiguration().beforePictureDecoder = {}; }
        // The hook in the configuration holds this object's address, so a copy would count nothing
        // and its destructor would take the hook down early.
        OpenCount(const OpenCount&) = delete;
        OpenCount& operator=(const OpenCount&) = delete;
    } count;
    const int& opened = count.opened;
    for (const int index : {0, 1, 0})
        ASSERT_TRUE(Decode(*decompressor, clip.samples[index], format));
    // Three whole pictures, in changing order, need just the one decoder.
    EXPECT_EQ(opened, 1);

    // The cut picture is decoded again where it takes nothing from the picture before, and that decoder then
    // serves no other.
    Bytes cut = clip.samples[0];
    cut.resize(cut.size() * 3 / 4);
    Decode(*decompressor, cut, format);
    for (const int index : {1, 0})
        EXPECT_TRUE(Decode(*decompressor, clip.samples[index], format).value().TopDown() ==
                    clip.Expected("-c:v v210")[index]);
    // The first decoder served the whole pictures, the second the cut one, and the third both of
    // the pictures after it.
    EXPECT_EQ(opened, 3);
}

// A header that claims more than its bands hold would have the decoder fill the rest from memory that it
// never cleared, which differs from run to run.
TEST(CineForm, AHeaderThatClaimsMoreThanItsBandsGivesNoPicture)
{
    const CodedClip clip = MakeClip("CineForm");
    const FrameFormat format = FormatOf(clip, kV210_601);
    // Sets the value of the first header tag of this number, which is big-endian, as the tag is.
    const auto withTag = [&](int16_t tag, uint16_t value) {
        Bytes sample = clip.samples[0];
        // The header is read as pairs of two bytes of tag and two of value. Tag 20 is found as
        // 0x00 0x14, and a width of 208 + 16 = 224 is written behind it as 0x00 0xE0. The search
        // stops after 128 bytes, so that picture data isn't taken for a tag.
        for (size_t at = 0; at + 4 <= 128; at += 4)
            if (sample[at] == uint8_t(tag >> 8) && sample[at + 1] == uint8_t(tag)) {
                sample[at + 2] = uint8_t(value >> 8);
                sample[at + 3] = uint8_t(value);
                return sample;
            }
        // The lambda returns a value, which rules out ASSERT, so the test is marked as failed and
        // goes on with the unchanged sample.
        ADD_FAILURE() << "no tag " << tag;
        return sample;
    };
    enum Tag : int16_t { kSampleFormat = 84, kWidth = 20, kHeight = 21 };
    const struct {
        std::string damage;
        Bytes sample;
    } cases[] = {{"wider", withTag(kWidth, clip.video.width + 16)},
                 {"taller", withTag(kHeight, clip.video.height * 2)},
                 {"RGB", withTag(kSampleFormat, 3)}};
    for (const auto& [damage, sample] : cases) {
        EXPECT_FALSE(Decode(*clip.Begin("CFHD"_fourcc), sample, format)) << damage << " on a new decoder";
        // A decoder that has just decoded a whole picture might pass its remains off as the
        // missing bands, so the refusal is checked again here. The whole picture must also decode
        // correctly afterwards.
        const auto decompressor = clip.Begin("CFHD"_fourcc);
        ASSERT_TRUE(Decode(*decompressor, clip.samples[1], format));
        EXPECT_FALSE(Decode(*decompressor, sample, format)) << damage << " after a whole picture";
        EXPECT_TRUE(Decode(*decompressor, clip.samples[1], format).value().TopDown() ==
                    clip.Expected("-c:v v210")[1])
            << damage;
    }
}

// What the importer hands over must last until the completion, which may come after the call.
TEST(AVCIntra, AStrictHostCompletesAnAsynchronousDecodeOnAThreadOfItsOwn)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const CodedClip clip = MakeClip("AVCIntra100");
    const auto decompressor = clip.Begin(kCodecAVCIntra);
    const FrameFormat format = FormatOf(clip, kV210_709);
    const OwnedFrame frame(format);
    std::promise<std::pair<CodecErrorType, std::thread::id>> completion;
    const auto complete = [&](CodecErrorType result, Qpix) {
        completion.set_value({result, std::this_thread::get_id()});
    };
    auto sample = std::make_shared<Bytes>(clip.samples[1]);
    ASSERT_EQ(decompressor->DecompressPixelsAsync(complete, {.bytes = *sample, .owner = sample}, format,
                                                  frame.Get(), {}),
              CodecErrorType::None);
    // Drops the test's own reference, so that the owner passed with the request is all that can
    // keep the bytes alive.
    sample.reset();

    auto completed = completion.get_future();
    // The limit turns a completion that never comes into a failure instead of a test that hangs.
    ASSERT_EQ(completed.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    const auto [result, thread] = completed.get();
    EXPECT_EQ(result, CodecErrorType::None);
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_TRUE(frame.Picture().bytes == clip.Expected("-c:v v210")[1]);
}

// A frame cut short before its header's count of rows decodes to a picture whose rows the decoder never
// writes.
TEST(DNx, AFrameCutShortShowsNothingOfThePictureBefore)
{
    const CodedClip clip = MakeClip("DNxHRHQX");
    const auto decompressor = clip.Begin(kCodecDNx);
    const FrameFormat format = FormatOf(clip, kUYVY8_709);
    for (const size_t size : {64, 200, 360}) {
        const Bytes cut(clip.samples[0].begin(), clip.samples[0].begin() + size);
        // As the two pictures before differ, remains of them in the cut picture would make the
        // entries differ too. Both may be empty if the cut frame is refused.
        std::optional<Bytes> after[2];
        for (const int before : {0, 1}) {
            ASSERT_TRUE(Decode(*decompressor, clip.samples[before], format));
            if (auto picture = Decode(*decompressor, cut, format)) after[before] = picture->bytes;
        }
        EXPECT_TRUE(after[0] == after[1]) << size << " bytes";
    }
}

TEST(DNx, AlphaComesFromWhatFollowsTheFrame)
{
    // Each pixel's grey is its column modulo 256, so a wrong offset or bit depth shows as a wrong
    // value.
    const std::string ramp = "format=gray,geq=lum='mod(X,256)'";
    const struct {
        int32_t id;
        int bits;
        std::string size, encoding;
    } cases[] = {{1258, 8, "960x720", "-c:v dnxhd -b:v 42M -pix_fmt yuv422p"},
                 {1250, 10, "1280x720", "-c:v dnxhd -b:v 90M -pix_fmt yuv422p10le"}};
    for (const auto& [id, bits, size, encoding] : cases) {
        CodedClip clip("ramp-" + size, size, encoding, ramp, 1);
        clip.params = MakeDNxHDCodecParams(kVUYA8_709, id, 4, DNxAlphaType::Legacy);
        const auto decompressor = clip.Begin(kCodecDNx);
        const int width = clip.video.width;
        const Bytes& frame = clip.samples[0];
        // The alpha is simply appended to the coded frame, either as a packed plane or as a second
        // coded frame.
        const auto decode = [&](const Bytes& alpha) {
            Bytes sample = frame;
            sample.insert(sample.end(), alpha.begin(), alpha.end());
            return Decode(*decompressor, sample, FormatOf(clip, kVUYA8_709));
        };
        const auto expectRamp = [&](const Bytes& alpha, int tolerance) {
            // All rows are alike, so the first row in memory will do, whichever way up the picture
            // is. Alpha is the last of a pixel's four bytes.
            const Bytes pixels = decode(alpha).value().bytes;
            for (int x = 0; x < 240; ++x)
                ASSERT_NEAR(pixels[4 * x + 3], x, tolerance)
                    << bits << " bits in " << alpha.size() << " bytes";
        };

        Bytes row(width * bits / 8), plane;
        // Packs the ramp with the high bit first. Multiplying by 257 widens a value to 16 bits, of
        // which the top ones are taken: at 10 bits, column 128 is 0x8080 and gives 514, which is
        // 128 again without its two low bits. At 8 bits the value is the column itself.
        for (int bit = 0; bit < width * bits; ++bit)
            row[bit / 8] |= (bit / bits % 256 * 257 >> (15 - bit % bits) & 1) << (7 - bit % 8);
        for (int y = 0; y < clip.video.height; ++y)
            plane.insert(plane.end(), row.begin(), row.end());
        // A packed plane is stored as it is, so it must come back exactly. A coded frame used as
        // alpha has been through lossy compression and may be off by 2.
        expectRamp(plane, 0);
        expectRamp(frame, 2);
        // One byte less is neither a full plane nor a coded frame, so the decode has to fail.
        plane.pop_back();
        EXPECT_FALSE(decode(plane));
    }
}

TEST(Animation, ARunGoesOnFromThePreviousRun)
{
    for (const std::string pixels : {"rgb24", "argb", "rgb555be", "gray"}) {
        // A key frame interval of 100 makes all samples after the first depend on the one before.
        // The padding repeats the first picture, so sample 1 changes nothing.
        CodedClip clip("run-" + pixels, "64x48", "-c:v qtrle -g 100 -pix_fmt " + pixels,
                       "tpad=start=1:start_mode=clone", 6);
        const auto expected =
            clip.Expected("-sws_flags accurate_rnd+full_chroma_int+full_chroma_inp -pix_fmt argb");
        // An empty sample has to give the picture before once more. The expected pictures were
        // taken from the movie itself, which this doesn't alter.
        clip.samples[1].clear(); // the repeat of the first picture
        clip.properties.Set(Property::kHasDeltaFrames, true);
        const auto decompressor = clip.Begin(kCodecAnimation);
        const FrameFormat format = FormatOf(clip, kARGB8);
        // The second run holds samples 3 to 5 and has to build on the picture that the first run
        // ended with. The third returns to the key frame and must show nothing of picture 5.
        for (const size_t first : {0, 3, 0}) {
            const std::vector<OwnedFrame> frames{OwnedFrame(format), OwnedFrame(format), OwnedFrame(format)};
            const CompressedSample samples[] = {
                {clip.samples[first]}, {clip.samples[first + 1]}, {clip.samples[first + 2]}};
            const Qpix handles[] = {frames[0].Get(), frames[1].Get(), frames[2].Get()};
            ASSERT_EQ(decompressor->DecompressRun(samples, format, handles), CodecErrorType::None) << pixels;
            for (size_t index = 0; index < frames.size(); ++index)
                EXPECT_EQ(MeanDifference(frames[index].Picture().TopDown(), expected[first + index]), 0)
                    << pixels << " frame " << first + index;
        }
    }
}

// ffmpeg writes none of these depths.
TEST(Animation, IndexedDepthsTakeTheirColoursFromThePalette)
{
    std::vector<uint32_t> palette(256);
    // Entry i is 0xFF102000 + i, so the blue byte of a decoded pixel tells which index was looked
    // up: 200 gives 0xFF1020C8.
    std::ranges::generate(palette, [next = 0xFF102000U]() mutable { return next++; });
    // Below eight bits, the pixels are packed with the first one in the high bits. At depth 4,
    // 0x12 0xF0 is 1, 2, 15, 0; at depth 34, which has two bits, 0x1B is 0, 1, 2, 3; at depth 1,
    // 0xA0 starts with 1, 0, 1, 0.
    const struct {
        uint16_t depth;
        Bytes row; // skip nothing, one literal group, end of the row
        std::vector<int> indexes;
    } cases[] = {{8, {1, 1, 9, 200, 0, 255, 0xFF}, {9, 200, 0, 255}},
                 {4, {1, 1, 0x12, 0xF0, 0, 0, 0xFF}, {1, 2, 15, 0}},
                 {34, {1, 1, 0x1B, 0, 0, 0, 0xFF}, {0, 1, 2, 3}},
                 {1, {0x80, 1, 0xA0, 0, 0, 0}, {1, 0, 1, 0}}};
    for (const auto& [depth, row, indexes] : cases) {
        DecompressorPtr decompressor;
        ASSERT_EQ(CodecFactory::MakeDecompressor(kCodecAnimation, decompressor, CodecVendor::Default),
                  CodecErrorType::None);
        zebcore::proplist::PropList properties;
        properties.Set(Property::kVideoBitDepth, depth);
        const FrameFormat format{16, 1, kARGB8};
        // The size counts the whole sample: four bytes for itself, two of header, the row and the
        // closing zero. A row of 7 bytes makes 14.
        Bytes sample{0, 0, 0, static_cast<uint8_t>(7 + row.size()), 0, 0};
        sample.insert(sample.end(), row.begin(), row.end());
        sample.push_back(0);

        // Without a table of the clip's own, QuickTime's colours serve.
        ASSERT_EQ(decompressor->BeginDecompression(format, {}, properties), CodecErrorType::None);
        const Bytes standard = Decode(*decompressor, sample, format).value().bytes;
        // The first index is enough to tell whether the standard table of this depth was used. The
        // decoded bytes run alpha, red, green, blue.
        const uint32_t color = QT::StandardPalette(depth).at(indexes.front());
        EXPECT_EQ(Bytes(&standard[0], &standard[4]),
                  (Bytes{0xFF, static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                         static_cast<uint8_t>(color)}))
            << "depth " << depth;

        // The same decompressor is begun again, so the clip's palette has to replace the standard
        // one.
        ASSERT_EQ(decompressor->BeginDecompression(format, PaletteParams(palette), properties),
                  CodecErrorType::None);
        const Bytes pixels = Decode(*decompressor, sample, format).value().bytes;
        for (size_t x = 0; x < indexes.size(); ++x)
            EXPECT_EQ(Bytes(&pixels[4 * x], &pixels[4 * x + 4]),
                      (Bytes{0xFF, 0x10, 0x20, static_cast<uint8_t>(indexes[x])}))
                << "depth " << depth;
    }
}
