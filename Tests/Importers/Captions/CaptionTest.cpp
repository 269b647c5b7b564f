/*
 * Builds small movies with a caption track, opens them as a client and checks which captions come
 * back, with what times, formats and bytes. Simple cases go through Scan, which collects what
 * ScanCaptions delivers. Others send the selectors themselves: initiating gives a cursor, each
 * request for the next caption carries it, and completing ends the scan even after a failure. Two
 * tests go below the client: one calls an importer object directly, the other feeds
 * BuildCaptionStreams from lambdas, with no file at all.
 */
#include "CaptionsList.h"
#include "HostSuites.h"
#include "ImportEntry.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "Tarquil.h"

#include <zebcore/Strings.h>

#include <gmock/gmock.h>

#include <thread>

using namespace Testing;
using Client::Caption;

namespace {

class Captions : public ImporterTest {
protected:
    // Each caption sample lasts 40 ticks of 1/1000 s, so sample n starts at 40 * n. The movie box
    // comes first, which leaves the media at the end: a file cut short loses samples and keeps its
    // tables. Every call writes the same path, so a test has one movie at a time.
    std::filesystem::path MovieWith(FourCC format, const std::vector<Bytes>& samples)
    {
        return WriteMovie(mScratch / "captions.mov",
                          {.tracks = {MakeVideoTrack({}, std::vector(3, Zeros(256))),
                                      MakeCaptionTrack(format, samples, 1000, 40)},
                           .movieBoxFirst = true});
    }

    static std::vector<Caption> Scan(const Client::Clip& clip)
    {
        std::vector<Caption> captions;
        clip.ScanCaptions([&](const Caption& caption) { captions.push_back(caption); });
        return captions;
    }

    static Bytes Field1(const Bytes& pairs) { return MakeBox("cdat"_fourcc, {pairs}); }
    static Bytes Field2(const Bytes& pairs) { return MakeBox("cdt2"_fourcc, {pairs}); }
};

} // namespace

TEST_F(Captions, BothFieldsOfCea608ArriveWithTheirTimes)
{
    // The first sample holds both fields, whose bytes are joined in file order into one caption.
    // The last holds two pairs in one box, and they stay together too.
    const Client::Clip clip =
        Open(MovieWith("c608"_fourcc, {Concat({Field1({0x94, 0x20}), Field2({0x15, 0x2c})}),
                                       Field2({0x80, 0x80}), Field1({0xc8, 0x45, 0x4c, 0x4c})}));
    const std::vector<Caption> expected{{0, 1000, CaptionFormat::Cea608, {0x94, 0x20, 0x15, 0x2c}},
                                        {40, 1000, CaptionFormat::Cea608, {0x80, 0x80}},
                                        {80, 1000, CaptionFormat::Cea608, {0xc8, 0x45, 0x4c, 0x4c}}};
    EXPECT_TRUE(clip.Info().hasClosedCaptions);
    EXPECT_EQ(Scan(clip), expected);
    // Scanning again must start from the first sample, not from where the last scan ended.
    EXPECT_EQ(Scan(clip), expected);
}

TEST_F(Captions, Cea708ArrivesAndOtherFormatsDoNot)
{
    // The empty sample gives no caption but still takes up its 40 ticks, so the packet arrives at
    // 40 and not at 0.
    const Bytes packet{0x96, 0x69, 0x10, 0x4f};
    EXPECT_THAT(Scan(Open(MovieWith("c708"_fourcc, {Bytes{}, MakeBox("ccdp"_fourcc, {packet})}))),
                testing::ElementsAre(Caption{40, 1000, CaptionFormat::Cea708, packet}));

    // A caption track of another format counts as none: the flag stays false, and a scan is
    // refused when it is initiated.
    const Client::Clip other = Open(MovieWith("atcc"_fourcc, {Field1({1, 2})}));
    imInitiateAsyncClosedCaptionScanRec scan;
    EXPECT_FALSE(other.Info().hasClosedCaptions);
    EXPECT_EQ(other.Call(Selector::InitiateAsyncClosedCaptionScan, scan), HostResult::NoCaptions);
}

TEST_F(Captions, ASampleThatCannotBeDeliveredWritesNothingAndKeepsTheCursor)
{
    const auto movie = MovieWith("c608"_fourcc, {Field1({1, 2}), Field1({3, 4, 5, 6}), Field1({7, 8})});
    const Client::Clip clip = Open(movie);
    // Cut only after the clip is open. The missing byte belongs to the last sample, so the first
    // two can still be read.
    std::filesystem::resize_file(movie, std::filesystem::file_size(movie) - 1);

    imInitiateAsyncClosedCaptionScanRec scan;
    ASSERT_EQ(clip.Call(Selector::InitiateAsyncClosedCaptionScan, scan), HostResult::Ok);
    // Three samples of 40 ticks each.
    EXPECT_EQ(scan.duration, 120);

    Bytes buffer(4);
    // The capacity is one less than the buffer really has: the first caption's two bytes fit, the
    // second's four don't.
    imGetNextClosedCaptionRec next{.cursor = scan.cursor, .buffer = buffer.data(), .capacity = 3};
    EXPECT_EQ(clip.Call(Selector::GetNextClosedCaption, next), HostResult::Ok);
    EXPECT_EQ(clip.Call(Selector::GetNextClosedCaption, next), HostResult::CaptionUnreadable);
    // The zeros show that the refused caption wrote nothing, not even the three bytes that had
    // room.
    EXPECT_EQ(buffer, (Bytes{1, 2, 0, 0}));

    // With room for four bytes the same record gets the second caption, so the refusal didn't move
    // the cursor past it.
    next.capacity = buffer.size();
    EXPECT_EQ(clip.Call(Selector::GetNextClosedCaption, next), HostResult::Ok);
    EXPECT_EQ(buffer, (Bytes{3, 4, 5, 6}));
    EXPECT_EQ(next.progress, 0.5f);
    // The sample that lost its last byte is answered with NoCaptions, not with CaptionUnreadable.
    EXPECT_EQ(clip.Call(Selector::GetNextClosedCaption, next), HostResult::NoCaptions);

    imCompleteAsyncClosedCaptionScanRec end{.cursor = scan.cursor};
    EXPECT_EQ(clip.Call(Selector::CompleteAsyncClosedCaptionScan, end), HostResult::Ok);
    EXPECT_FALSE(end.cursor);
}

TEST_F(Captions, ScansSideBySideEachReadTheirOwnSamples)
{
    std::vector<Bytes> samples;
    // Lengths cycle through 2, 4, 6, 8 and 10 bytes, and each byte is the sample's number: sample
    // 7 is six bytes of 7. A scan that got another's sample would differ in content, and often in
    // length too.
    for (uint8_t sample = 0; sample < 24; ++sample)
        samples.push_back(Field1(Bytes(2 + sample % 5 * 2, sample)));
    const Client::Clip clip = Open(MovieWith("c608"_fourcc, samples));
    // A scan with no other beside it sets the standard. Its size is checked first, or scans that
    // all lost the same captions would still agree.
    const std::vector<Caption> expected = Scan(clip);
    ASSERT_EQ(expected.size(), samples.size());

    constexpr int kScans = 4;
    constexpr int kRounds = 25;
    // Sized before the threads start, and each thread adds only to its own element, so no lock is
    // needed.
    std::vector<int> mismatches(kScans);
    std::vector<std::thread> threads;
    for (int scan = 0; scan < kScans; ++scan)
        threads.emplace_back([&, scan] {
            for (int round = 0; round < kRounds; ++round)
                mismatches[scan] += Scan(clip) != expected;
        });
    // The threads use the clip and the counters by reference, so they must end before the counters
    // are read and before either goes out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_THAT(mismatches, testing::Each(0));
}

// No selector reaches the caption list, so this drives an importer object that is linked into the test.
TEST_F(Captions, TheCaptionListOffersThemAsAStreamOfTheirOwn)
{
    // Kept in a variable because the open record holds only a pointer to its characters.
    const std::u16string path = zebcore::string::UTF8to16(
        MovieWith("c608"_fourcc, {Field1({0x94, 0x20}), Field1({0x94, 0x2f})}).string());
    const auto importer = Tarquil::Tarquil::CreateImportModuleInstance(Host::GetHostParams());
    const FileOpenRec open{.file = {.fileType = "MooV"_fourcc, .path = path.c_str()}, .poolID = 1};
    uint64_t handle = 0;
    imFileInfoRec8 info;
    ASSERT_EQ(importer->OpenFile(handle, open), HostResult::Ok);
    ASSERT_EQ(importer->GetFileInfo(open.file, info), HostResult::Ok);

    // Asks twice, as a host does: the first call has no buffer and learns the size, the second
    // fills a buffer of that size. The text starts as '#', so that bytes the importer leaves out
    // would show.
    const auto storedFor = [&](const char* guid) {
        StoredCaptionDataRec record{.importer = importer.get(), .importerGuid = guid};
        const auto selector = static_cast<int32_t>(Selector::GetStoredCaptionData);
        xImportEntry(selector, Host::GetHostParams(), &handle, &record);
        EXPECT_TRUE(record.sizeWasQueried);
        std::string text(record.neededSize, '#');
        record.buffer = text.data();
        xImportEntry(selector, Host::GetHostParams(), &handle, &record);
        return text;
    };
    constexpr char kOurGuid[] = "1e2ab699-96C2-4D8B-B6D9-A1478CF30598";
    // Before the scan there is nothing to offer, and the size is 0.
    EXPECT_EQ(storedFor(kOurGuid), "");

    EXPECT_EQ(importer->ScanCaptionsForFileInfo(info, false, HostResult::Ok), HostResult::Ok);
    EXPECT_TRUE(info.hasCaptionStreams);
    // The second caption's time of 40/1000 s becomes 10160640000, which is 254016000000 ticks to
    // the second.
    EXPECT_EQ(storedFor(kOurGuid), "format 608\n0 9420\n10160640000 942f\n");
    EXPECT_EQ(storedFor("00000000-96C2-4D8B-B6D9-A1478CF30598"), "");

    // Set to true beforehand, so that the check below proves that the call clears it.
    imFileInfoRec8 stream{.hasVideo = true};
    EXPECT_FALSE(importer->GetCaptionStreamInfo(stream));
    EXPECT_FALSE(stream.hasVideo);
    EXPECT_EQ(stream.codec, "DATA"_fourcc);
    EXPECT_EQ(stream.duration, info.duration);
}

TEST(CaptionList, KeepsEachFormatApartAndCompletesAScanThatThrows)
{
    // What the lambdas below deliver, taken from the back: the entry listed last arrives first.
    // The second value of each pair is the timescale.
    std::vector<std::pair<CaptionFormat, uint64_t>> pending;
    int completions = 0;
    const Importer::CaptionScanFunctions scan{[&](auto& record) {
                                                  record.cursor = &pending;
                                                  return HostResult::Ok;
                                              },
                                              [&](auto& record) {
                                                  if (pending.empty()) return HostResult::NoCaptions;
                                                  record.format = pending.back().first;
                                                  record.timescale = pending.back().second;
                                                  record.byteCount = 1;
                                                  *record.buffer = 'x';
                                                  pending.pop_back();
                                                  return HostResult::Ok;
                                              },
                                              [&](auto&) {
                                                  ++completions;
                                                  return HostResult::Ok;
                                              }};

    pending = {{CaptionFormat::Cea708, 1},
               {CaptionFormat::TimedText, 1},
               {CaptionFormat::Cea608, 1},
               {CaptionFormat::Teletext, 1}};
    std::string texts;
    for (const auto& track : Importer::BuildCaptionStreams(scan))
        texts += track.text;
    // The tracks don't follow the order of arrival, since 708 arrives last and comes first here.
    // 78 is 'x' in hex; one format gets neither header nor time, just its bare text.
    EXPECT_EQ(texts, "format 708\n0 78\nformat 42\n0 78\nformat 608\n0 78\nx");

    // A timescale of 0 makes the build throw. The count of two below is one completion for the
    // build that worked and one for this one.
    pending = {{CaptionFormat::Cea608, 0}};
    EXPECT_ANY_THROW(Importer::BuildCaptionStreams(scan));
    EXPECT_EQ(completions, 2);
}

TEST_F(Captions, AFileThatCannotBeOpenedFailsTheScanFromThenOn)
{
    const auto movie = MovieWith("c608"_fourcc, {Field1({1, 2}), Field1({3, 4})});
    const Client::Clip clip = Open(movie);
    imInitiateAsyncClosedCaptionScanRec scan;
    ASSERT_EQ(clip.Call(Selector::InitiateAsyncClosedCaptionScan, scan), HostResult::Ok);
    std::filesystem::remove(movie);

    Bytes buffer(4);
    imGetNextClosedCaptionRec next{.cursor = scan.cursor, .buffer = buffer.data(), .capacity = 4};
    // The scan was initiated without trouble, so it is the first read that needs the file and
    // reports OpenFailed. Later reads give CaptionUnreadable, and none of them touches the buffer.
    EXPECT_EQ(clip.Call(Selector::GetNextClosedCaption, next), HostResult::OpenFailed);
    EXPECT_EQ(clip.Call(Selector::GetNextClosedCaption, next), HostResult::CaptionUnreadable);
    EXPECT_EQ(buffer, Zeros(4));

    // A scan that failed is still completed, and that succeeds.
    imCompleteAsyncClosedCaptionScanRec end{.cursor = scan.cursor};
    EXPECT_EQ(clip.Call(Selector::CompleteAsyncClosedCaptionScan, end), HostResult::Ok);
}
