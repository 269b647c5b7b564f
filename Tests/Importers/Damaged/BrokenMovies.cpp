/*
 * Lists damaged movies in four groups: boxes, sample tables, fields and pictures. An entry gives a
 * name, the expected exit statuses and a function that makes the bytes, so nothing is built or
 * encoded until a test calls it. The helpers start from a plain track and swap a box, a
 * description or a field for a bad one. BrokenMovies joins the groups into one list.
 */
#include "BadMovies.h"

namespace Testing {
namespace {

constexpr uint32_t kMost = UINT32_MAX;

// ---- Boxes

Bytes WithChildOfMovieBox(const Bytes& child)
{
    return FileOf({.tracks = {PlainVideo()}, .movieBoxes = {child}});
}

// Each box holds the next.
Bytes Nested(FourCC type, uint32_t depth)
{
    // A box's size counts its own header and all the boxes within, so it shrinks by 8 at each
    // step: a depth of 3 gives 24, 16 and 8. At a depth of 50,000 this is 400,000 bytes, and a
    // parser that called itself for each level would go as many calls deep.
    constexpr uint32_t kHeaderSize = 8;
    std::vector<Bytes> headers;
    for (; depth > 0; --depth)
        headers.push_back(Concat({Be32(depth * kHeaderSize), Be32(type)}));
    return Concat(headers);
}

std::vector<BadMovie> BadBoxes()
{
    // A movie with only video that reads well ends in 00010: audio fails for want of a sound
    // track, while captions succeeds with none. In TopLevelSizeWraps the second box starts at
    // offset 8 and has a size of 2^64 - 8; their sum wraps to 0, which would send a reader back to
    // the start of the file for ever. The sizes of 7 and 15 are each one less than the header they
    // stand in, of 8 and 16 bytes.
    return {
        {"Empty", "11111", [] { return Bytes(); }},
        {"CutInItsMovieBox", "11111", [] { return FileOf({.tracks = {PlainVideo()}, .missingBytes = 30}); }},
        {"CutInItsMedia", "00000",
         [] {
             // With the movie box in front, the 500 bytes are missing from the 1968 of media and
             // the tables stay whole. Every command must still succeed.
             return FileOf(
                 {.tracks = {PlainVideo(), PlainSound()}, .movieBoxFirst = true, .missingBytes = 500});
         }},
        {"TopLevelSizeWraps", "11111",
         [] { return Concat({MakeBox("free"_fourcc), Be32(1), Be32("free"_fourcc), Be64(-8)}); }},
        {"ChildSizeWraps", "11111",
         [] { return WithChildOfMovieBox(Concat({Be32(-8), Be32("trak"_fourcc)})); }},
        {"BoxSmallerThanItsHeader", "00010",
         [] { return WithChildOfMovieBox(Concat({Be32(7), Be32("udta"_fourcc)})); }},
        {"WideBoxSmallerThanItsHeader", "00010",
         [] { return WithChildOfMovieBox(Concat({Be32(1), Be32("udta"_fourcc), Be64(15)})); }},
        {"UserDataNestedDeeply", "00010", [] { return WithChildOfMovieBox(Nested("udta"_fourcc, 50'000)); }},
        {"SoundExtensionNestedDeeply", "30330",
         [] {
             return FileOfTrack(PlainSound({.codec = "ulaw"_fourcc,
                                            .bits = 8,
                                            .version = 1,
                                            .extensions = {Nested("wave"_fourcc, 50'000)}}));
         }},
    };
}

// ---- Sample tables

Bytes VideoWith(FourCC type, const Bytes& box)
{
    // The new box stands in the place of the given type but may be of another, as when a co64
    // replaces the stco.
    return FileOfTrack(Replacing(PlainVideo(), type, box));
}

Bytes VideoWithTable(FourCC type, const std::vector<std::vector<uint32_t>>& entries)
{
    return VideoWith(type, TableOf(type, entries));
}

Bytes CountWithoutData(FourCC type)
{
    // With entries of four bytes, as in stco, 0x40000001 of them take 2^32 + 4 bytes. In 32 bits
    // that wraps to 4, just what follows, so a length check done in 32 bits would pass.
    return VideoWith(type, MakeFullBox(type, 0, 0, {Be32(0x40000001), Zeros(4)}));
}

std::vector<BadMovie> BadTables()
{
    // PlainVideo has three samples, and these tables disagree with it: an stts of {1, 1} gives a
    // duration to one sample only, and an stco with a single offset places one chunk. Sample
    // numbers start at 1, so the sync samples 0 and kMost both name nothing, yet that movie must
    // still play. The v210 entry describes 1920 by 1080 pixels with samples of 256 bytes.
    return {
        {"DescriptionsWithoutData", "10110", [] { return CountWithoutData("stsd"_fourcc); }},
        {"DurationsWithoutData", "10110", [] { return CountWithoutData("stts"_fourcc); }},
        {"OffsetsWithoutData", "10110", [] { return CountWithoutData("stco"_fourcc); }},
        {"SizesWithoutData", "10110",
         [] {
             // A common size of 0 means that a size for each sample follows, and none does. Four
             // bytes for each of 0x40000000 samples is 2^32, which wraps to 0 in 32 bits.
             return VideoWith("stsz"_fourcc, MakeFullBox("stsz"_fourcc, 0, 0, {Be32(0), Be32(0x40000000)}));
         }},
        {"FewerDurationsThanSamples", "10110", [] { return VideoWithTable("stts"_fourcc, {{1, 1}}); }},
        {"FewerChunksThanSamples", "10110", [] { return VideoWithTable("stco"_fourcc, {{36}}); }},
        {"ChunkRunsGoBackwards", "10110",
         [] { return VideoWithTable("stsc"_fourcc, {{1, 1, 1}, {3, 1, 1}, {2, kMost, 1}, {0, 0, 0}}); }},
        {"SyncSamplesThatDontExist", "00010", [] { return VideoWithTable("stss"_fourcc, {{0}, {kMost}}); }},
        {"ChunkOffsetWraps", "10110",
         [] {
             // The middle offset is 2^64 - 16. Adding the sample's 256 bytes wraps to 240, an end
             // that seems to lie within the file.
             return VideoWith("stco"_fourcc, MakeTableBox("co64"_fourcc, {Be64(36), Be64(-16), Be64(36)}));
         }},
        {"SamplesSmallerThanTheirPicture", "00110",
         [] { return FileOfTrack(PlainVideo({.codec = "v210"_fourcc, .width = 1920, .height = 1080})); }},
        {"EditBeyondTheMedia", "30310",
         [] {
             TrackSpec video = PlainVideo();
             // Start and length are both at their limits, and their sum no longer fits in 32 bits.
             video.edits = {{.duration = kMost, .mediaTime = INT32_MAX}};
             return FileOfTrack(video);
         }},
    };
}

// ---- Rates, names and captions

Bytes WithTimecode(const TrackSpec& timecode)
{
    return FileOf({.tracks = {PlainVideo(), timecode}});
}

Bytes WithCaption(const Bytes& sample, uint32_t timescale = 25)
{
    return FileOf({.tracks = {PlainVideo(), MakeCaptionTrack("c608"_fourcc, {sample}, timescale)}});
}

Bytes WithOverlongNames()
{
    // The name claims 65535 bytes and has 300. A run of 0xE9 isn't valid UTF-8 either, as each
    // would need continuation bytes after it.
    const Bytes name = MakeBox("name"_fourcc, {Be16(0xFFFF), Be16(0), Bytes(300, 0xE9)});
    TrackSpec timecode = MakeTimecodeTrack({}, INT32_MIN);
    timecode.descriptions = {
        MakePlainDescription("tmcd"_fourcc, {Zeros(8), Be32(25), Be32(1), Be8(25), Be8(0), name})};

    // The name is a field of 32 bytes, a length and then up to 31 characters. Writing 0xFF over
    // the length claims 255, far past the field's end. The '%' characters would do harm if the
    // name were ever used as a format string.
    constexpr size_t kCompressorNameOffset = 50;
    TrackSpec video = PlainVideo({.compressorName = std::string(31, '%')});
    video.descriptions.front().at(kCompressorNameOffset) = 0xFF;
    // 500 digits for one text, and for the other a number that is too large for 32 bits.
    return FileOf(
        {.tracks = {video, timecode},
         .userData = {TextUserData("TIM", std::string(500, '9')), TextUserData("TSC", "99999999999")}});
}

std::vector<BadMovie> BadFields()
{
    // Zeros stand where a reader would divide: in timescales, rates and the pixel aspect. Some
    // spoil only what they belong to, so a bad aspect, timecode rate or caption timescale leaves
    // the video readable. The caption of a million bytes keeps its file just below the test's
    // limit of 1 << 20.
    return {
        {"MovieTimescaleOfZero", "11111", [] { return FileOf({.timescale = 0, .tracks = {PlainVideo()}}); }},
        {"TrackTimescaleOfZero", "10110", [] { return FileOfTrack(MakeVideoTrack({}, {Zeros(256)}, 0)); }},
        {"DurationsOfZero", "00010", [] { return VideoWithTable("stts"_fourcc, {{3, 0}}); }},
        {"FramesShorterThanATick", "00010",
         [] { return FileOfTrack(MakeVideoTrack({}, {Zeros(256), Zeros(256)}, kMost)); }, "00110"},
        {"SampleRateOfZero", "10110", [] { return FileOfTrack(PlainSound({.sampleRate = 0})); }},
        {"NoChannels", "30330", [] { return FileOfTrack(PlainSound({.channels = 0})); }},
        {"PixelAspectOfZero", "00010",
         [] {
             return FileOfTrack(PlainVideo({.extensions = {MakeBox("pasp"_fourcc, {Be32(kMost), Be32(0)})}}));
         }},
        {"TimecodeRateOfZero", "00010",
         [] { return WithTimecode(MakeTimecodeTrack({25, 0, 0, true, "A"}, 1000)); }},
        {"CaptionTimescaleOfZero", "00010",
         [] { return WithCaption(MakeBox("cdat"_fourcc, {Be16(0x8080)}), 0); }},
        {"NamesLongerThanTheirFields", "00010", WithOverlongNames},
        {"UnterminatedReference", "11111",
         [] {
             TrackSpec video = PlainVideo();
             // The address ends in a '%' without the two hex digits that an escape needs.
             video.dataReference = MakeFullBox("url "_fourcc, 0, 0, {TextBytes("file:///%")});
             return FileOfTrack(video);
         }},
        {"ReferenceToADevice", "11111",
         [] {
             TrackSpec video = PlainVideo();
             // This device gives zeros without end, so reading it as a file up to its end would
             // never finish.
             video.dataReference = UrlReference("file:///dev/zero");
             return FileOfTrack(video);
         }},
        {"CaptionLargerThanItsSample", "00010",
         [] { return WithCaption(Concat({Be32(kMost), Be32("cdat"_fourcc), Be16(0x8080)})); }},
        {"CaptionOfAMegabyte", "00010",
         [] { return WithCaption(MakeBox("cdat"_fourcc, {Zeros(1'000'000)})); }},
    };
}

// ---- Pictures

Bytes Described(FourCC codec, uint16_t width, uint16_t height, const std::vector<Bytes>& pictures)
{
    return FileOfTrack(MakeVideoTrack({.codec = codec, .width = width, .height = height}, pictures));
}

// The first picture is as described.
Bytes ChangingSize(FourCC codec, const std::string& encoder)
{
    // The second picture is taller than described and the third wider, yet both have fewer pixels:
    // 2340 and 644 against 3072. Comparing areas would miss them. The last returns to the first
    // size.
    return Described(codec, 64, 48,
                     {EncodedPicture(encoder, 64, 48), EncodedPicture(encoder, 18, 130),
                      EncodedPicture(encoder, 322, 2), EncodedPicture(encoder, 64, 48)});
}

std::vector<BadMovie> BadPictures()
{
    // Here the description and the sample disagree about the size, or the size itself is extreme.
    // The DV entry has samples of 256 bytes where a frame of 720 by 480 takes 120,000. A change of
    // size within the track is borne for ProRes, but must make frames fail for JPEG and MPEG-2.
    return {
        {"PictureOfNoSize", "10110", [] { return FileOfTrack(PlainVideo({.width = 0, .height = 0})); }},
        {"PictureOfTheLargestSize", "10110",
         [] { return FileOfTrack(PlainVideo({.width = 0xFFFF, .height = 0xFFFF})); }},
        {"UncompressedPictureOfOddSize", "00010",
         [] { return FileOfTrack(PlainVideo({.width = 7, .height = 3})); }},
        {"ProResOfOnePixel", "00010",
         [] { return Described("apcn"_fourcc, 1, 1, std::vector(2, EncodedPicture("prores", 16, 16))); }},
        {"MPEG2OfOddSize", "00010",
         [] {
             // 17 by 1 rounds up to whole blocks of 16 as 32 by 16, the size that is encoded.
             return Described("m2v1"_fourcc, 17, 1, std::vector(2, EncodedPicture("mpeg2video", 32, 16)));
         }},
        {"DVSmallerThanAFrame", "00110",
         [] { return FileOfTrack(PlainVideo({.codec = "dvc "_fourcc, .width = 720, .height = 480})); }},
        {"ProResChangesSize", "00010", [] { return ChangingSize("apcn"_fourcc, "prores"); }},
        {"JPEGChangesSize", "00110", [] { return ChangingSize("jpeg"_fourcc, "mjpeg"); }},
        {"MPEG2ChangesSize", "00110", [] { return ChangingSize("m2v1"_fourcc, "mpeg2video"); }},
    };
}

} // namespace

std::vector<BadMovie> BrokenMovies()
{
    std::vector<BadMovie> movies;
    // Each name becomes part of a test's name, so it must be unique across the groups and hold
    // only letters, digits and underscores.
    for (const auto& group : {BadBoxes(), BadTables(), BadFields(), BadPictures()})
        movies.insert(movies.end(), group.begin(), group.end());
    return movies;
}

} // namespace Testing
