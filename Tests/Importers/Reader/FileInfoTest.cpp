/*
 * Imports small hand-built movies and checks what the importer tells the host about them, from
 * format, rate and duration to colour, timecode and reduced sizes. Many tests are tables in which
 * each row builds a movie, opens it as a new clip and compares one answer. Where a value can come
 * from the codec, the frame data, an atom, user data or camera metadata, the rows settle which
 * source wins. The host's configuration and its reports are shared state, so recorders must exist
 * before the import they observe.
 */
#include "BuiltClips.h"
#include "CapturedDiagnostics.h"
#include "DVFrameBuilder.h"
#include "HostConfiguration.h"
#include "HostReports.h"
#include "Recorder.h"
#include "ScopedSetting.h"

#include <zebmediatypes/PixelAspectRatio.h>

namespace Testing {
namespace {

using enum HostResult;
using FileInfo = BuiltClipTest;

// The track is taken by value, so a row can alter its copy while other rows go on using the same
// original.
TrackSpec Changed(TrackSpec track, const std::function<void(TrackSpec&)>& change)
{
    change(track);
    return track;
}

TEST_F(FileInfo, DescribesTheVideoAndAnswersTheSameAgain)
{
    const Recorder reports(Host::UsageReports());
    const VideoEntry entry{.codec = "v210"_fourcc, .width = 720, .height = 486, .depth = 30};
    // Four frames of 1001 ticks give the duration of 4004 expected below. The samples are far
    // smaller than real frames of this size, which does no harm because no frame is read here.
    Client::Clip clip = Import(MakeVideoTrack(entry, DistinctFrames(4), 30000, 1001));
    using enum Host::UsageReport::Kind;
    EXPECT_THAT(reports.Events(),
                testing::ElementsAre(Host::UsageReport{Chroma, clip.Path(), u"4:2:2"},
                                     Host::UsageReport{Decoder, clip.Path(), u"sw-unknown"}));

    // The query runs after each pass, so the second pass checks a fresh answer against the same
    // values.
    for (int call = 0; call < 2; ++call, clip.QueryInfo()) {
        const imFileInfoRec8& info = clip.Info();
        ASSERT_EQ(clip.InfoResult(), Ok);
        EXPECT_TRUE(info.hasVideo && !info.hasAudio && !info.isStill && !info.isGrowing &&
                    info.supportsAsyncFrames);
        EXPECT_EQ(std::tuple(info.codec, info.width, info.height), std::tuple(entry.codec, 720, 486));
        EXPECT_EQ(std::tuple(info.timescale, info.frameDuration, info.duration),
                  std::tuple(30000U, 1001U, 4004));
        EXPECT_EQ(std::tuple(info.alphaType, info.bitsPerComponent), std::tuple(AlphaType::Opaque, 10U));
        EXPECT_THAT(clip.PixelFormats(), testing::ElementsAre(Pixels::kV210_709));
    }
}

TEST_F(FileInfo, ReportsTheChromaOfTheFirstOfferedFormat)
{
    const std::pair<VideoEntry, std::u16string_view> cases[] = {
        {{.codec = "raw "_fourcc, .depth = 32}, u"4:4:4"},
        {{.codec = "2vuy"_fourcc, .width = 1280, .height = 720}, u"4:2:2"},
        {{.codec = "dvcp"_fourcc, .width = 720, .height = 576}, u"4:2:0"},
        {{.codec = "dvc "_fourcc, .width = 720, .height = 480}, u""},
    };
    for (const auto& [entry, text] : cases) {
        // A new recorder for each row keeps the reports of earlier imports out of this one.
        const Recorder reports(Host::UsageReports());
        const Client::Clip clip = Import(MakeVideoTrack(entry, DistinctFrames(2), 25, 1));
        // This stays empty if no chroma report arrives, which also satisfies the last row.
        std::u16string reported;
        for (const Host::UsageReport& report : reports.Events())
            if (report.kind == Host::UsageReport::Kind::Chroma) reported = report.text;
        EXPECT_EQ(reported, text) << "row " << &entry - &cases[0].first;
    }
}

TEST_F(FileInfo, SaysWhyVideoIsLeftToTheHost)
{
    const TrackSpec video = SmallVideo();
    // Enabled, a track of this codec would give CodecNotNative, as a later row shows. The row that
    // puts it first can only succeed if disabled tracks are passed over.
    const TrackSpec disabled =
        Changed(SmallVideo({.codec = "avc1"_fourcc}), [](auto& t) { t.enabled = false; });
    const TrackSpec titles{.mediaType = "text"_fourcc,
                           .width = 16,
                           .height = 8,
                           .descriptions = {MakePlainDescription("text"_fourcc)},
                           .samples = {{Zeros(2)}}};
    // The track that is too long has 3 frames of 2^30 ticks, together 3,221,225,472, which is more
    // than a signed 32-bit duration can hold. The one with two sizes has a second description that
    // is 32 wide.
    const std::tuple<const char*, std::vector<TrackSpec>, HostResult> cases[] = {
        {"a disabled track first", {disabled, video}, Ok},
        {"two video tracks", {video, video}, NothingToImport},
        {"titles", {titles, video}, NothingToImport},
        {"16-bit RGB", {SmallVideo({.codec = "raw "_fourcc, .depth = 16})}, NothingToImport},
        {"two edits", {Changed(video, [](auto& t) { t.edits = {{24, 0}, {24, 2}}; })}, NothingToImport},
        {"too long", {MakeVideoTrack({}, DistinctFrames(3), 1 << 30, 1 << 30)}, NothingToImport},
        {"H.264", {SmallVideo({.codec = "avc1"_fourcc})}, CodecNotNative},
        {"protected", {SmallVideo({.codec = "drmi"_fourcc})}, ProtectedContent},
        {"two sizes",
         {Changed(video, [](auto& t) { t.descriptions.push_back(MakeVideoDescription({.width = 32})); })},
         DescriptionsDiffer},
        {"no sample sizes",
         {Changed(video, [](auto& t) { t.replacedBoxes["stsz"_fourcc] = {}; })},
         TrackUnreadable},
    };
    for (const auto& [name, tracks, expected] : cases) {
        const Client::Clip clip = Import({.tracks = tracks});
        EXPECT_EQ(clip.InfoResult(), expected) << name;
        // An asynchronous clip can be made only where the import succeeded. Whatever the reason
        // for a refusal, here it shows as OtherError.
        EXPECT_EQ(ResultOf([&] { Client::AsyncClip{clip}; }), expected == Ok ? Ok : OtherError) << name;
    }
}

TEST_F(FileInfo, AClipWithoutARateIsAStillImage)
{
    const auto frames = DistinctFrames(1);
    // The only sample lasts 1200 ticks at 600 a second, so there is no second frame from which a
    // rate could follow.
    const Client::Clip clip = Import(MakeVideoTrack({}, frames, 600, 1200));
    EXPECT_TRUE(clip.Info().isStill && !clip.Info().supportsAsyncFrames && !clip.Info().hasFrameRate);
    EXPECT_EQ(Client::TopDownBytes(*clip.ReadFrame({})), frames[0]);
}

TEST_F(FileInfo, TheDurationIsAWholeNumberOfFrames)
{
    // A frame lasts 1000 ticks. With a last sample of 1 tick the total is 2001, which becomes 2
    // frames; with 500 it is 2500, which becomes 3. The total is thus rounded to the nearest
    // frame, and a half goes up.
    for (const auto& [last, duration] : {std::pair(1U, 2000), std::pair(500U, 3000)}) {
        TrackSpec track = MakeVideoTrack({}, DistinctFrames(3), 25000, 1000);
        track.samples.back().duration = last;
        EXPECT_EQ(Import({.timescale = 25000, .tracks = {track}}).Info().duration, duration);
    }
}

TEST_F(FileInfo, EverySampleIsOneFrameThoughItsTimeIsRoundedToMilliseconds)
{
    // Keep the count at 256 or less: the fill pattern is cut to one byte, so frame 256 would equal
    // frame 0 and a mix-up could pass unseen.
    const auto frames = DistinctFrames(240);
    TrackSpec track = MakeVideoTrack({}, frames, 1000, 33);
    for (size_t index = 0; index < frames.size(); ++index)
        track.samples[index].duration = (index + 1) * 1001 / 30 - index * 1001 / 30;
    const Client::Clip clip = Import(track);

    EXPECT_EQ(std::tuple(clip.Info().timescale, clip.Info().frameDuration), std::tuple(30000U, 1001U));
    ASSERT_EQ(clip.FrameCount(), std::ssize(frames));
    // A frame number turned into a time and looked up among rounded starts could land on the
    // neighbouring sample, so every frame is compared with its own.
    for (int32_t index = 0; index < clip.FrameCount(); ++index)
        ASSERT_EQ(Client::TopDownBytes(*clip.ReadFrame({.index = index})), frames[index]) << index;
}

TEST_F(FileInfo, ARecordingStaysClearOfItsEndAndGrowsWithTheFile)
{
    // The file lacks ten whole frames and one byte of the eleventh, which leaves 89 complete ones.
    // The movie box has to come first, or the cut at the end would take it away too.
    MovieSpec movie{.tracks = {SmallVideo({}, 100)},
                    .userData = {MakeBox("kggf"_fourcc, {Be32(1)})},
                    .movieBoxFirst = true,
                    .missingBytes = 10 * kSmallFrameBytes + 1};
    const auto path = Write(movie);
    Client::Clip clip = Open(path);
    EXPECT_TRUE(clip.Info().isGrowing);
    // A clip that is still growing keeps 60 frames away from its end, so 29 of the 89 are offered.
    EXPECT_EQ(clip.FrameCount(), 89 - 60);

    movie.missingBytes = 0;
    // The path is reused, since Write would choose a new name. The user data is the same as
    // before, yet all 100 frames are now offered, so the margin depends on the missing data and
    // not on that box alone.
    WriteMovie(path, movie);
    clip.QueryInfo();
    EXPECT_EQ(clip.FrameCount(), 100);
}

TEST_F(FileInfo, FieldOrderComesFromTheCodecOrTheAtom)
{
    using enum FieldType;
    // The atom holds the number of fields and then a detail byte for their order. With two fields,
    // 9 means upper first, 6 lower first, and 0 leaves the order open.
    const auto withAtom = [](uint8_t count, uint8_t detail) {
        return SmallVideo({.extensions = {MakeBox("fiel"_fourcc, {{count, detail}})}});
    };
    // With frames of 1001 ticks, a timescale of 24000 is 23.976 frames a second and 30000 is
    // 29.97. The rate changes the answer for one codec in the table, while the other has lower
    // first even at 23.976.
    const auto dv = [](FourCC codec, uint32_t timescale) {
        return MakeVideoTrack({.codec = codec}, DistinctFrames(2), timescale, 1001);
    };
    const std::pair<TrackSpec, FieldType> cases[] = {
        {SmallVideo(), Undetermined},           {withAtom(1, 0), Progressive},
        {withAtom(2, 9), UpperFirst},           {withAtom(2, 6), LowerFirst},
        {withAtom(2, 0), Undetermined},         {dv("dvc "_fourcc, 24000), LowerFirst},
        {dv("dvh6"_fourcc, 30000), UpperFirst}, {dv("dvh6"_fourcc, 24000), Progressive}};
    for (const auto& row : cases)
        EXPECT_EQ(Import(row.first).Info().fieldType, row.second) << "row " << &row - cases;
}

TEST_F(FileInfo, PixelAspectComesFromTheCodecTheFrameOrTheAtom)
{
    const auto withAtom = [](uint32_t horizontal, uint32_t vertical) {
        return SmallVideo({.extensions = {MakeBox("pasp"_fourcc, {Be32(horizontal), Be32(vertical)})}});
    };
    // Codec and frame size are no different for a wide picture, so the wide aspect has to be found
    // in the data of the frame itself.
    const Bytes widePAL = DVFrameBuilder(false).SourceControl(0, 2, 0, 12).Get();
    // The atom's ratio isn't simply passed on. 1920:1440 is reduced to 4:3, but 40:33, about
    // 1.212, is given as 6:5. A ratio as extreme as 40000:3, or one with a zero below, is reported
    // as 0:0, the same as no atom.
    const std::pair<TrackSpec, zebmediatypes::PixelAspectRatio> cases[] = {
        {SmallVideo(), {0, 0}},
        {withAtom(40, 33), {6, 5}},
        {withAtom(1920, 1440), {4, 3}},
        {withAtom(40000, 3), {0, 0}},
        {withAtom(1, 0), {0, 0}},
        {SmallVideo({.codec = "dvh6"_fourcc}), zebmediatypes::kPixelAspectRatio_DVCProHD},
        {MakeVideoTrack(NTSCDV(), {DVFrameBuilder().Get()}), zebmediatypes::kPixelAspectRatio_DVNTSC},
        {MakeVideoTrack({.codec = "dvcp"_fourcc, .width = 720, .height = 576}, {widePAL}),
         zebmediatypes::kPixelAspectRatio_DVPALWide}};
    for (const auto& row : cases) {
        const Client::Clip clip = Import(row.first);
        const zebmediatypes::PixelAspectRatio found{clip.Info().pixelAspectNumerator,
                                                    clip.Info().pixelAspectDenominator};
        EXPECT_EQ(found, row.second) << "row " << &row - cases;
    }

    const CapturedDiagnostics captured;
    // 2^31 is the first value beyond a signed 32-bit number. It makes the import fail, unlike the
    // odd ratios above, which merely count as unknown.
    EXPECT_EQ(Import(withAtom(1U << 31, 1)).InfoResult(), OtherError);
}

TEST_F(FileInfo, DVRecordingInfoNeedsBothDateAndTime)
{
    // The builder is shared by both questions and keeps what was added, so the second frame
    // carries the time as well as the date.
    DVFrameBuilder frame;
    DVRecordingInfoRec record;
    const auto ask = [&] {
        const Client::Clip clip = Import(MakeVideoTrack(NTSCDV(), {frame.Get()}));
        return Module().Call(Selector::GetDVRecordingInfo, &record, clip.Object());
    };
    // The digits are binary-coded decimals, smallest unit first: 0x59, 0x30 and 0x18 are 18:30:59.
    // The pack added later has 0x24, 0x12 and 0x25, which is 24 December 2025.
    frame.Subcode({0x63, 0, 0x59, 0x30, 0x18}, 10);
    EXPECT_EQ(ask(), NotHandled);
    frame.Subcode({0x62, 0, 0x24, 0x12, 0x25}, 10);
    ASSERT_EQ(ask(), Ok);
    EXPECT_EQ(std::tuple(record.year, record.month, record.day, record.hours, record.minutes, record.seconds),
              std::tuple(2025U, 12U, 24U, 18U, 30U, 59.0));
}

TEST_F(FileInfo, ColorComesFromTheCameraBeforeTheAtom)
{
    struct Case {
        std::vector<MetadataSpec> metadata;
        std::array<uint16_t, 3> atom;
        std::array<uint32_t, 4> expected; // primaries, transfer, matrix, from the camera
    };
    const std::string gamma = "org.smpte.rdd18.camera.capturegammaequation";
    const std::string panasonic = "com.panasonic.Semi-Pro.metadata.xml";
    const std::string model = "com.apple.quicktime.model";
    // A camera value counts only if it is complete and known. The second gamma names no colour
    // gamut and one XML lacks its gamut, so the atom's codes stand. The handset's name replaces
    // only a transfer of 2, which means unspecified; a transfer of 18 is kept, and the name in
    // capitals isn't recognised.
    const Case cases[] = {
        {{{gamma, TextBytes("s-log3-cine")}}, {1, 1, 1}, {1012, 1001, 1, 1}},
        {{{gamma, TextBytes("S-Log3")}}, {1, 1, 1}, {1, 1, 1, 0}},
        {{{panasonic, TextBytes("<a>V-Log</a>\n<b>V-Gamut</b>")}}, {1, 1, 1}, {1020, 1010, 1, 1}},
        {{{panasonic, TextBytes("V-Log")}}, {9, 16, 9}, {9, 16, 9, 0}},
        {{{model, TextBytes("iPhone 15")}}, {9, 2, 9}, {9, 1050, 9, 1}},
        {{{model, TextBytes("iPhone 15")}}, {9, 18, 9}, {9, 18, 9, 0}},
        {{{model, TextBytes("IPHONE 15")}}, {9, 2, 9}, {9, 2, 9, 0}},
    };
    for (const Case& row : cases) {
        // The three codes of a row are unpacked into the three arguments of ColorExtension.
        const VideoEntry entry{.codec = "apch"_fourcc, .extensions = {std::apply(ColorExtension, row.atom)}};
        ColorSpaceRec record;
        EXPECT_EQ(Import({.tracks = {SmallVideo(entry)}, .metadata = row.metadata})
                      .Call(Selector::GetColorSpace, record),
                  Ok);
        const vmxSEIColorCodesRec codes = record.codes;
        EXPECT_EQ(record.kind, ColorKind::ColorCodes);
        EXPECT_EQ((std::array{uint32_t(codes.primaries), uint32_t(codes.transfer), uint32_t(codes.matrix),
                              codes.isFromCamera}),
                  row.expected);
        EXPECT_EQ(std::tuple(codes.bitDepth, codes.isFullRange, codes.isRGB), std::tuple(10U, 0U, 0U));
    }
}

// The handset's name is read only for the codes that it may change, and it must be text.
TEST_F(FileInfo, AHandsetNameThatIsNotTextIsAFault)
{
    const MetadataSpec model{"com.apple.quicktime.model", TextBytes("iPhone 15"), MetadataSpec::kBinary};
    const auto answer = [&](const std::array<uint16_t, 3>& atom) {
        const VideoEntry entry{.codec = "apch"_fourcc, .extensions = {std::apply(ColorExtension, atom)}};
        ColorSpaceRec record;
        return Import({.tracks = {SmallVideo(entry)}, .metadata = {model}})
            .Call(Selector::GetColorSpace, record);
    };
    // Transfer 2 is unspecified, so the name is needed and its wrong type is noticed. Transfer 18
    // already settles the matter, so the same bad entry does no harm.
    EXPECT_EQ(answer({9, 2, 9}), OtherError);
    EXPECT_EQ(answer({9, 18, 9}), Ok);
}

TEST_F(FileInfo, OnlySomeHostsAreToldTheColorOfOtherCodecs)
{
    const Client::Clip clip = Import(SmallVideo({.extensions = {ColorExtension(9, 16, 9)}}));
    ColorSpaceRec record;
    EXPECT_EQ(clip.Call(Selector::GetColorSpace, record), Ok);
    // The call succeeds without filling in a colour, so a caller has to look at the kind and not
    // just at the result.
    EXPECT_EQ(record.kind, ColorKind::Unset);
    EXPECT_EQ(Module().CallWithIndex(Selector::GetColorSpace, 1, &record), NoSuchStream);

    // The clip is already open when the application type changes and still answers differently, so
    // the type is looked up in each call.
    Host::GetConfiguration().applicationType = Vxm::ApplicationType::Compositor;
    clip.Call(Selector::GetColorSpace, record);
    EXPECT_EQ(record.codes.Get().transfer, TransferCode::PQ);

    // Animation is told everywhere, even in plain BT.709.
    const Client::Clip animation =
        Import(SmallVideo({.codec = "rle "_fourcc, .extensions = {ColorExtension(1, 1, 1)}}));
    for (const auto application : {Vxm::ApplicationType::Compositor, Vxm::ApplicationType::Editor}) {
        Host::GetConfiguration().applicationType = application;
        // A fresh record for each application makes sure that an answer left by the previous one
        // can't pass for a new one.
        ColorSpaceRec told;
        EXPECT_EQ(animation.Call(Selector::GetColorSpace, told), Ok);
        EXPECT_EQ(told.kind, ColorKind::ColorCodes);
    }
}

TEST_F(FileInfo, UserDataIsSwappedOnlyAsFarAsItReaches)
{
    const Client::Clip clip =
        Import({.tracks = {SmallVideo()}, .userData = {MakeBox("FIEL"_fourcc, {{1, 2, 3, 4, 5, 6, 7, 8}})}});
    Bytes buffer(12, 0xff);
    const auto ask = [&](FourCC type, uint32_t size) {
        TrackAtomRec record{.type = type, .size = size, .buffer = buffer.data()};
        const HostResult result = clip.Call(Selector::GetTrackAtom, record);
        return std::pair(result, record.size.Get());
    };
    EXPECT_EQ(ask("ALFA"_fourcc, 12).first, NoUserData);
    // The box holds 8 bytes, so a buffer of 7 is refused rather than filled in part. A size of 0
    // instead asks how much is needed.
    EXPECT_EQ(ask("FIEL"_fourcc, 7).first, NoUserData);
    EXPECT_EQ(ask("FIEL"_fourcc, 0), std::pair(Ok, 8U));
    EXPECT_EQ(ask("FIEL"_fourcc, 12), std::pair(Ok, 8U));
    // The first four bytes are swapped as one 32-bit number and the next two as a 16-bit one,
    // while 7 and 8 keep their places. The four bytes of the buffer beyond the data stay
    // untouched.
    EXPECT_EQ(buffer, (Bytes{4, 3, 2, 1, 6, 5, 7, 8, 0xff, 0xff, 0xff, 0xff}));
}

TEST_F(FileInfo, TheTimecodeTrackGivesTheStartAndTheReel)
{
    // 86400 frames are one hour at 24 a second. Drop-frame counting skips 2 numbers in 54 of the
    // 60 minutes, so an hour is 108000 - 108 = 107892 frames. Without dropping, the same start is
    // 3596 seconds and 12 frames. At 25 a second the drop flag has no effect: 26 frames are one
    // second and one frame, written with colons.
    const std::tuple<TimecodeEntry, int32_t, std::string> cases[] = {
        {{24, 1, 24, false, "A001"}, 86400, "01:00:00:00"},
        {{30000, 1001, 30, true, "B"}, 107892, "01;00;00;00"},
        {{2997, 100, 30, true, "B"}, 107892, "01;00;00;00"},
        {{30000, 1001, 30, false, "B"}, 107892, "00:59:56:12"},
        {{25, 1, 25, true, std::string(50, 'r')}, 26, "00:00:01:01"}};
    for (const auto& [entry, start, text] : cases) {
        const TimeInfoRec time =
            Import({.tracks = {SmallVideo(), MakeTimecodeTrack(entry, start)}}).TimeInfo();
        EXPECT_EQ(time.trackTimecode.data(), text);
        EXPECT_EQ(time.originalTimecode.data(), text);
        // A reel name of 50 letters is cut to 39; shorter ones come through whole.
        EXPECT_EQ(time.originalReel.data(), entry.reel.substr(0, 39));
        EXPECT_EQ(time.originalTimescale, static_cast<int32_t>(entry.timescale));
    }
}

// The importer reads no first sample of 1000 bytes or more; a track that keeps its start frame needs none.
TEST_F(FileInfo, ATrackThatKeepsItsStartFrameGivesIt)
{
    for (const bool keeps : {false, true}) {
        TrackSpec timecode = MakeTimecodeTrack({.keepsStartFrame = keeps}, 0);
        // The number and its padding make exactly 1000 bytes, the smallest sample that is no
        // longer read. At 25 frames a second, 90,000 frames are one hour.
        timecode.samples.front().data = Concat({Be32(90'000), Zeros(996)});
        TimeInfoRec time;
        EXPECT_EQ(Import({.tracks = {SmallVideo(), timecode}}).Call(Selector::GetTimeInfo, time),
                  keeps ? Ok : NoTimecode);
        EXPECT_STREQ(time.trackTimecode.data(), keeps ? "01:00:00:00" : "");
    }
}

// A host may answer 0 ticks for such a rate; its frames then last for ever, and nothing divides by 0.
TEST_F(FileInfo, TheTimecodeOfARateThatTheHostCantExpressStillReads)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const Client::Clip clip =
        Import({.tracks = {SmallVideo(), MakeTimecodeTrack({.timescale = 11, .framesPerSecond = 11}, 22)}});
    TimeInfoRec time;
    ASSERT_EQ(clip.Call(Selector::GetTimeInfo, time), Ok);
    // Which text comes out depends on what the host answers for 11 frames a second, so the test
    // asks only that there is one.
    EXPECT_NE(time.trackTimecode.front(), '\0');
    EXPECT_EQ(time.trackTimescale, 11U);
}

TEST_F(FileInfo, UserDataComesBeforeTheTimecodeTrack)
{
    // The time of 30 digits is cut to 17 characters. The scale is read as a number, while the
    // frame duration of x isn't one and becomes 0.
    MovieSpec movie{.tracks = {SmallVideo()},
                    .userData = {TextUserData("TIM", std::string(30, '7')), TextUserData("TSC", "2997"),
                                 TextUserData("TSZ", "x"), TextUserData("COM", "take two")}};
    // The first round has no timecode track, so the result is NoTimecode although the user data is
    // still filled in. The track added at the end of the loop changes the result, but none of the
    // values compared.
    for (const HostResult expected : {NoTimecode, Ok}) {
        TimeInfoRec time;
        // Filled to the end, the array has no terminator of its own, so the comparison holds only
        // if the importer writes one.
        time.originalTimecode.fill('?');
        EXPECT_EQ(Import(movie).Call(Selector::GetTimeInfo, time), expected);
        EXPECT_EQ(time.originalTimecode.data(), std::string(17, '7'));
        EXPECT_EQ(std::pair(time.originalTimescale.Get(), time.originalFrameDuration.Get()),
                  std::pair(2997, 0));
        EXPECT_STREQ(time.comment.data(), "take two");
        movie.tracks.push_back(MakeTimecodeTrack({}, 25));
    }
}

TEST_F(FileInfo, ReducedSizesDependOnTheCodec)
{
    // Each question imports a new clip, so a setting changed between two questions is in force for
    // the whole of the second import.
    const auto ask = [this](FourCC codec, uint32_t level) {
        DecimatedSizeRec record{.pixelFormat = Pixels::kUYVY8_709, .level = level};
        const Bytes adhr = MakeBox("ADHR"_fourcc, {TextBytes("0001"), Be32(1272), Zeros(16)});
        const HostResult result =
            Import(SmallVideo({.codec = codec, .width = 1920, .height = 1080, .extensions = {adhr}}))
                .CallFirst(Selector::GetDecimatedSize, record);
        return std::tuple(result, record.width.Get(), record.height.Get());
    };
    EXPECT_EQ(ask("2vuy"_fourcc, 0), std::tuple(Ok, 1920, 1080));
    // A level past the last size isn't an error: the call succeeds with a width and height of 0.
    EXPECT_EQ(ask("2vuy"_fourcc, 99), std::tuple(Ok, 0, 0));
    EXPECT_EQ(ask("AVdh"_fourcc, 1), std::tuple(Ok, 960, 540));

    const ScopedSetting decimation("Tarquil.DNx.EnableDecimation", true);
    // MoreSizes tells the host to go on to the next level, and Ok that this was the last. With the
    // setting on, half size is therefore followed by a quarter, 480 by 270.
    EXPECT_EQ(ask("AVdh"_fourcc, 1), std::tuple(MoreSizes, 960, 540));
    EXPECT_EQ(ask("AVdh"_fourcc, 2), std::tuple(Ok, 480, 270));
}

} // namespace
} // namespace Testing
