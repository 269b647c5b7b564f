/*
 * Checks how MPEG-2 clips are opened, described, decoded and passed through as coded. Tests with
 * the MPEGReader fixture go through the client, many with clips generated by ffmpeg or rebuilt
 * from their stored samples with other codecs, offsets or sync flags, and compare the pictures
 * with ffmpeg's or with the samples. The others call the group backlog, the stream information and
 * the header functions directly. Opening a clip for the first time decodes a picture and stores a
 * verdict in the cache folder, so counts and fault positions depend on what opening has already
 * done.
 */
#include "GroupBacklog.h"
#include "HostConfiguration.h"
#include "HostDiagnostics.h"
#include "HostFrames.h"
#include "LongGOPClips.h"
#include "MPEGHeaders.h"
#include "MPEGStreamInfo.h"
#include "ReadHooks.h"
#include "Recorder.h"

#include <gmock/gmock.h>
#include <zebcore/Strings.h>

#include <cstring>
#include <future>

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class MPEGReader : public ImporterTest {
protected:
    // Gives the first verdict found, or an empty path if there is none. The search has no fixed
    // order, so the result is certain only while a single clip has a verdict.
    std::filesystem::path VerdictFile() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mCacheFolder))
            if (entry.path().extension() == ".vidType") return entry.path();
        return {};
    }

    static Bytes VerdictBytes(std::u16string_view text)
    {
        // The text is UTF-16 in the machine's byte order, without a byte order mark or a final
        // zero.
        const auto* first = reinterpret_cast<const uint8_t*>(text.data());
        return {first, first + text.size() * sizeof(char16_t)};
    }
};

TEST_F(MPEGReader, TakesItsFormatsAndFieldsFromTheCodecOrElseTheFieldAtom)
{
    using enum FieldType;
    struct Row {
        FourCC codec;
        HostPixelFormat decoded;
        HostPixelFormat coded;
        FieldType fields;
        std::vector<Bytes> fieldAtom;
    };
    const auto atom = [](uint8_t count, uint8_t detail) {
        return std::vector<Bytes>{MakeBox("fiel"_fourcc, {{count, detail}})};
    };
    // The codec comes first: xd5c stays UpperFirst although a count of 1 means progressive. For
    // m2v1 the atom decides: with a count of 2, detail 6 gives LowerFirst, 1 gives UpperFirst and
    // 0 leaves Progressive.
    const Row rows[] = {
        {"xd5c"_fourcc, "yuy3"_pixels, "@M42"_pixels, UpperFirst, atom(1, 0)},
        {"hdv2"_fourcc, "yvi7"_pixels, "@M40"_pixels, UpperFirst, {}},
        {"xdv1"_fourcc, "yv17"_pixels, "@M40"_pixels, Progressive, {}},
        {"m2v1"_fourcc, "yv17"_pixels, "@M40"_pixels, Progressive, {}},
        {"m2v1"_fourcc, "yv17"_pixels, "@M40"_pixels, Progressive, atom(2, 0)},
        {"m2v1"_fourcc, "yv17"_pixels, "@M40"_pixels, LowerFirst, atom(2, 6)},
        {"m2v1"_fourcc, "yv17"_pixels, "@M40"_pixels, UpperFirst, atom(2, 1)},
    };
    const SampleSpec picture = StoredSamples(OpenGroupClip()).front();
    for (const Row& row : rows) {
        const Client::Clip clip =
            Open(WriteMovie(mScratch / std::to_string(&row - rows) / "clip.mov",
                            {.tracks = {TrackOf(row.codec, {picture, picture}, row.fieldAtom)}}));
        EXPECT_THAT(clip.PixelFormats(), ElementsAre(row.decoded, "@MIX"_pixels, row.coded)) << &row - rows;
        EXPECT_EQ(clip.Info().fieldType, row.fields) << &row - rows;
        EXPECT_EQ(clip.Info().codec.Get(), "MPEG"_fourcc);
    }
}

TEST_F(MPEGReader, CropsEveryPlaneAndKeepsTheClipsPixelAspect)
{
    const auto movie = GeneratedClip("Anamorphic.mov", MPEG2Arguments("-g 12 -bf 2 -vf setsar=4/3"));
    // Keeps the top 48 of 64 rows, and the top 24 of 32 in the chroma planes.
    const FrameFormat cropped{96, 48, Pixels::kMPEG2Planar_709};
    ExpectFramesInAnyOrder(movie, {FfmpegOutput(movie, "-vf crop=96:48:0:0 -f rawvideo"), cropped});

    const auto aspect = Open(movie).ReadFrame({.index = 4})->PixelAspect();
    EXPECT_EQ(aspect.numerator * 3, aspect.denominator * 4);
}

TEST_F(MPEGReader, ReadsAndWritesEachPictureOnceWhenPlayingForwards)
{
    const Client::Clip clip = Open(OpenGroupClip());
    const Recorder reads(Host::FileReads());
    int written = 0;
    Host::SetTraceLevel("MPEGDecodeRequest", 7);
    // Pictures are counted by the text of a trace message, so a change of its wording breaks the
    // count. The sink refers to a local variable and has to be removed before the test ends.
    Host::SetDiagnosticSink(
        [&](auto, std::string_view text) { written += text.starts_with("Adding frame"); });
    for (int32_t frame = 0; frame < kLongGOPFrames; ++frame)
        clip.ReadFrame({.index = frame});
    Host::SetDiagnosticSink({});
    Host::SetTraceLevel("MPEGDecodeRequest", 0);

    // The information call has seen to the first.
    EXPECT_EQ(written, kLongGOPFrames - 1);
    EXPECT_EQ(reads.Events().size(), kLongGOPFrames - 1);
}

TEST_F(MPEGReader, ShowsTheBPicturesThatOpenATrack)
{
    // The second group alone: stored as I B B P B B, shown as B B I B B P.
    const auto all = StoredSamples(OpenGroupClip());
    TrackSpec track = TrackOf("hdv1"_fourcc, {all.begin() + 10, all.begin() + 16});
    // Stored places 0 to 5 are thus shown at 2, 0, 1, 5, 3 and 4.
    for (size_t i = 0; i < track.samples.size(); ++i)
        track.samples[i].compositionOffset = i % 3 == 0 ? 2 : -1;
    const Client::Clip clip = Open(WriteMovie(mScratch / "cut.mov", {.tracks = {track}}));
    ASSERT_EQ(clip.FrameCount(), 6);

    const Bytes frames = DecodedByFfmpeg(OpenGroupClip(), "yuv420p");
    for (const int32_t frame : {1, 5, 0, 3, 2, 4}) {
        // The first two have lost one of their references for good.
        const Bytes ours = Client::TopDownBytes(*clip.ReadFrame({.index = frame}));
        // Frame n here is frame 10 + n of the whole clip. A limit of 0 asks for an exact match.
        EXPECT_LE(MeanDifference(ours, FrameOf(frames, 10 + frame)), frame < 2 ? 8 : 0) << frame;
    }
}

TEST_F(MPEGReader, FailsWhereTheTablesHideThatPicturesAreReordered)
{
    auto samples = StoredSamples(OpenGroupClip());
    samples.resize(4); // I P B B, without composition offsets
    const Client::Clip clip =
        Open(WriteMovie(mScratch / "flat.mov", {.tracks = {TrackOf("m2v1"_fourcc, samples)}}));
    // Without offsets the tables say that pictures are shown as stored, so frame 1 leads to the P
    // picture that belongs at 3. The request has to fail rather than give a picture in the wrong
    // place.
    for (const int32_t frame : {1, 2, 3})
        EXPECT_EQ(ResultOf([&] { clip.ReadFrame({.index = frame}); }), HostResult::DecodeFailed);
}

TEST_F(MPEGReader, ShowsEveryPictureOfAStreamThatWasCutBeforeItsLastBPictures)
{
    for (const std::string count : {"5", "6", "11"}) { // the last is a P, a B and an I picture
        // Copying stops after count pictures in stored order. With 5, which is I P B B P, the last
        // P picture lacks the two B pictures that are shown before it.
        const auto cut = GeneratedClip("CutAfter" + count + ".mov",
                                       "-i " + OpenGroupClip().string() + " -c copy -frames:v " + count);
        ExpectFramesInAnyOrder(cut, {DecodedByFfmpeg(cut, "yuv420p")});
    }
}

// A strict host's decoder writes all the rows that it codes, 64 for these 50, and refuses the clip's first
// stream.
TEST_F(MPEGReader, CopesWithADecoderThatWritesItsCodedRowsOrCantBeMade)
{
    Host::GetConfiguration().profile = Host::Profile::Strict;
    const auto movie = GeneratedClip("Odd.mov", MPEG2Arguments("-g 6 -bf 2", "98x50"));
    ExpectFramesInAnyOrder(movie, {DecodedByFfmpeg(movie, "yuv420p")});
}

TEST_F(MPEGReader, LeavesAChainOfMoreThanFiveStepsToTheHost)
{
    EXPECT_EQ(Open(GeneratedClip("LongChain.mov", MPEG2Arguments("-g 12 -bf 0"))).InfoResult(),
              HostResult::CodecNotNative);
}

// As several writers do: every I picture a sync sample, those that open open groups too.
TEST_F(MPEGReader, DecidesFromTheGroupHeaderAndLeavesWhatItCantReachToTheHost)
{
    // With -g 12 -bf 1 a group has five P pictures, and a B picture leans on the last of them;
    // with -g 15 -bf 2 it has four.
    for (const auto& [groups, isServed] : {std::pair{"-g 12 -bf 1", false}, {"-g 15 -bf 2", true}}) {
        SCOPED_TRACE(groups);
        const auto original = GeneratedClip(std::string("AllSync") + groups + ".mov", MPEG2Arguments(groups));
        std::vector<SampleSpec> samples = StoredSamples(original);
        int64_t groupStart = 0;
        for (int64_t stored = 0; stored < std::ssize(samples); ++stored) {
            const Tarquil::PictureHeaders headers = Tarquil::ReadPictureHeaders(samples[stored].data);
            samples[stored].isSync = headers.type == Tarquil::PictureType::I;
            if (samples[stored].isSync) groupStart = stored;
            samples[stored].compositionOffset =
                static_cast<int32_t>(groupStart + headers.temporalReference - stored);
        }
        const auto movie = WriteMovie(mScratch / (std::string(groups) + ".mov"),
                                      {.tracks = {TrackOf("m2v1"_fourcc, samples)}});
        if (isServed)
            ExpectFramesInAnyOrder(movie, {DecodedByFfmpeg(original, "yuv420p")});
        else
            EXPECT_EQ(Open(movie).InfoResult(), HostResult::CodecNotNative);
    }
}

TEST_F(MPEGReader, MovesAScrubbingRequestToAFrameThatDecodesAlone)
{
    const auto alias = [](const Client::Clip& clip, int32_t frame, double rate) {
        const Client::AsyncClip async(clip);
        AsyncAliasRec record{
            .asyncImporter = async.Object(), .frameTime = clip.TimeOf(frame), .playbackRate = rate};
        const bool isMoved = async.Call(AsyncSelector::Alias, &record) == HostResult::Ok;
        // A request that is refused must leave the time as it was; the lambda reports this as -1.
        if (!isMoved) EXPECT_EQ(record.frameTime.Get(), clip.TimeOf(frame));
        return isMoved ? record.frameTime / clip.TimeOf(1) : -1;
    };
    const Client::Clip clip = Open(OpenGroupClip());
    EXPECT_EQ(alias(clip, 14, 2), 24);
    EXPECT_EQ(alias(clip, 12, 2), 12);
    EXPECT_EQ(alias(clip, 20, 0), 12);
    EXPECT_EQ(alias(clip, 11, -4), 0);
    EXPECT_EQ(alias(clip, 20, -1), -1);
    EXPECT_EQ(alias(clip, 26, 2), -1);
    EXPECT_EQ(alias(Open(DeltaFrameClip()), 14, 2), -1);

    // The I picture that this clip's first frames need lies before its start.
    const Client::Clip trimmed = Open(
        GeneratedClip("TrimmedByFive.mov", "-itsoffset -0.2 -i " + Quoted(OpenGroupClip()) + " -c copy"));
    EXPECT_EQ(alias(trimmed, 2, 0), -1);
    EXPECT_EQ(alias(trimmed, 2, 2), 7);
}

TEST_F(MPEGReader, DescribesItsStream)
{
    const Client::Clip clip = Open(OpenGroupClip());
    const Client::AsyncClip async(clip);
    const Client::FrameRequest request{.index = 7, .format = {.pixelFormat = "@MIX"_pixels}};
    ASSERT_EQ(async.Initiate(request), HostResult::Ok);
    // There is no wait after Initiate, so this format has to be ready when Initiate returns.
    const Bytes bytes = Client::TopDownBytes(*async.Find(request));

    uint64_t length = 0;
    std::memcpy(&length, bytes.data(), sizeof length);
    ASSERT_EQ(length + sizeof length, bytes.size());
    std::u16string text(length / 2, u' ');
    std::memcpy(text.data(), bytes.data() + sizeof length, length);
    EXPECT_THAT(zebcore::string::UTF16to8(text),
                testing::AllOf(HasSubstr(R"({"mPixelFormat":808734016,"mBitrate":0,"mIFrameOnly":false,)"
                                         R"("mStorageFrames":[[0,0],[2,-2],[3,-3],[1,-1],[5,-5],)"),
                               HasSubstr("[12,-12],[10,0],[14,-4]"),
                               HasSubstr(R"(]],"mEstimatedStreamSize":0,"mOrigin":0})")));
}

// A group read too far ahead would hold its pictures until the decoder came to it.
TEST(GroupBacklog, ReadsAGroupOnlyWhenAPlaceIsFree)
{
    Tarquil::GroupBacklog backlog(2);
    const auto never = [] { return false; };
    Tarquil::GroupBacklog::Place first = backlog.Take(never);
    const Tarquil::GroupBacklog::Place second = backlog.Take(never);
    ASSERT_TRUE(first && second);

    std::atomic<bool> isCancelled = false;
    auto cancelled =
        std::async(std::launch::async, [&] { return backlog.Take([&] { return isCancelled.load(); }); });
    EXPECT_EQ(cancelled.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Set before the waiting caller is told, so that it finds the request cancelled when it looks
    // again and doesn't go back to waiting.
    isCancelled = true;
    backlog.TellGivenUp();
    EXPECT_FALSE(cancelled.get()) << "a cancelled request stops waiting";
    auto third = std::async(std::launch::async, [&] { return backlog.Take(never); });
    EXPECT_EQ(third.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    first.Release();
    const Tarquil::GroupBacklog::Place taken = third.get();
    EXPECT_TRUE(taken);
    // Both places are taken again, so this call returns only because its request has been given
    // up.
    EXPECT_FALSE(backlog.Take([] { return true; }));
}

TEST(MPEGStreamInfo, KeepsTheOrderOfALongClipsPictures)
{
    Tarquil::MPEGStreamInfo info;
    std::string expected;
    for (int64_t i = 0; i < 1000; ++i) {
        info.storageFrames.push_back({i, -i});
        expected += (i == 0 ? "[[" : ",[") + std::to_string(i) + "," + std::to_string(-i) + "]";
    }
    EXPECT_THAT(zebcore::string::UTF16to8(StreamInfoToJSON(info)), HasSubstr(expected + "]"));
}

TEST(MPEGStreamInfo, StoresEachKindOfMemberAsItsOwn)
{
    using namespace Tarquil::StreamInfoMembers;
    Object object;
    AddAsSigned(object, "signed", -5);
    AddAsUnsigned(object, "unsigned", 0xFFFFFFFF);
    // Too large for a signed 64-bit number and not exact as a double, so either would change the
    // digits.
    AddUnsigned64(object, "wide", std::numeric_limits<uint64_t>::max());
    AddBoolean(object, "flag", true);
    const Tarquil::StorageSpan spans[] = {{1, 2}, {3, -4}};
    AddStorageFrames(object, "spans", spans);
    EXPECT_EQ(zebcore::string::UTF16to8(GetJSONString(object, false)),
              R"({"signed":-5,"unsigned":4294967295,"wide":18446744073709551615,"flag":true,)"
              R"("spans":[[1,2],[3,-4]]})");
}

TEST_F(MPEGReader, PassesCodedPicturesThroughWithTheirOwnTimecode)
{
    const Client::Clip clip = Open(OpenGroupClip());
    const Client::AsyncClip async(clip);
    const auto samples = StoredSamples(OpenGroupClip());
    for (int32_t frame = 0; frame < kLongGOPFrames; ++frame) {
        const Client::FrameRequest request{.index = frame, .format = {.pixelFormat = "@M40"_pixels}};
        if (frame % 2 == 0) async.Initiate(request);
        const Pln::PlenarPtr picture = frame % 2 == 0 ? async.Await(request) : clip.ReadFrame(request);
        ASSERT_TRUE(picture);

        // Frame n is the sample stored at n, not the picture shown at n. The time also follows
        // storage: frame 29 is stamped with 1 second and 4 frames. Samples without a group header
        // stay unchanged.
        Bytes expected = samples[frame].data;
        Tarquil::StampGOPTimecode(expected, {0, 0, frame / 25, frame % 25});
        EXPECT_TRUE(Client::TopDownBytes(*picture) == expected) << frame;
    }
}

TEST(MPEGHeaders, StampOnlyAWholeGroupHeaderBeforeThePicture)
{
    const auto stamped = [](Bytes bytes) {
        Tarquil::StampGOPTimecode(bytes, {1, 2, 3, 5});
        return bytes;
    };
    // The bits are a drop flag of 0, then hours 1 in 5 bits, minutes 2 in 6, a marker of 1,
    // seconds 3 in 6 and pictures 5 in 6, which makes 04 28 62 and the top bit of E0. The other
    // bits of the last byte, 0x60, are kept.
    EXPECT_THAT(stamped({9, 0, 0, 1, 0xB8, 0xFF, 0xFF, 0xFF, 0x60}),
                ElementsAre(9, 0, 0, 1, 0xB8, 0x04, 0x28, 0x62, 0xE0));

    Bytes distant(4096, 0xFF);
    distant.insert(distant.end(), {0, 0, 1, 0xB8, 0, 0, 0, 0});
    // The first header is one byte short, the second comes after a picture's start code, and the
    // third lies behind 4096 other bytes.
    for (const Bytes& untouched :
         {Bytes{0, 0, 1, 0xB8, 0, 0, 0}, Bytes{0, 0, 1, 0, 9, 9, 0, 0, 1, 0xB8, 0, 0, 0, 0}, distant})
        EXPECT_EQ(stamped(untouched), untouched);
}

TEST_F(MPEGReader, TestsDecodingOnceAndThenGoesByTheStoredVerdict)
{
    const Bytes passed = VerdictBytes(u"Version:1;NativeDecode:1");
    const auto decodesOnOpening = [&] {
        const Client::Clip clip = Open(OpenGroupClip());
        // No request is made here, so a first frame that can be found must come from the test
        // decoding on opening.
        return clip.HasVideo() && Client::AsyncClip(clip).Find({}) != nullptr;
    };
    EXPECT_TRUE(decodesOnOpening());
    EXPECT_EQ(ReadBytes(VerdictFile()), passed);
    // On its own this could also mean that the video was refused, which the next check rules out.
    EXPECT_FALSE(decodesOnOpening());
    EXPECT_TRUE(Open(OpenGroupClip()).HasVideo());

    WriteBytes(VerdictFile(), VerdictBytes(u"Version:1;NativeDecode:0"));
    EXPECT_FALSE(Open(OpenGroupClip()).HasVideo());

    // Another version, a bad value and a missing one all count as no verdict: the clip is tested
    // again and the file is replaced.
    for (const auto* invalid : {u"Version:2;NativeDecode:0", u"Version:1;NativeDecode:x", u"Version:1;"}) {
        WriteBytes(VerdictFile(), VerdictBytes(invalid));
        EXPECT_TRUE(decodesOnOpening());
        EXPECT_EQ(ReadBytes(VerdictFile()), passed);
    }
}

TEST_F(MPEGReader, RemembersUndecodableVideoButNotAPassingFault)
{
    const auto noise = WriteMovie(mScratch / "noise.mov",
                                  {.tracks = {TrackOf("m2v1"_fourcc, {{Bytes(99, 7)}, {Bytes(99, 7)}})}});
    EXPECT_FALSE(Open(noise).HasVideo());
    // Read before the next clip is opened, while the noise has the only verdict.
    EXPECT_EQ(ReadBytes(VerdictFile()), VerdictBytes(u"Version:1;NativeDecode:0"));

    const auto movie = OpenGroupClip();
    // Running out of memory says nothing about the clip. If it were stored as a verdict of 0, the
    // second opening would have no video either.
    Host::FrameAllocationFault().FailNth(2);
    EXPECT_FALSE(Open(movie).HasVideo());
    EXPECT_TRUE(Open(movie).HasVideo());
}

} // namespace
} // namespace Testing
