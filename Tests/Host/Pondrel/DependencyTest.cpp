/*
 * Checks the records that tell which pictures must be decoded before a frame can be shown.
 * Pictures turns a pattern of letters into samples in decoding order whose sizes carry the picture
 * numbers. The parser reads the written track back, and Plan follows its records through the
 * decoding table and turns the sizes into picture numbers again. Records, table and storage offset
 * index one another, so they must come from the same track.
 */
#include "Ffmpeg.h"
#include "ParserFixture.h"

#include <set>

namespace Testing {
namespace {

using namespace QT;

class DependencyTest : public ParserFixture {
protected:
    // The pictures in display order: I opens a closed group and i an open one. Picture n is n + 1 bytes long.
    // As in QuickTime's files, B pictures have negative composition offsets.
    static TrackSpec Pictures(std::string_view types)
    {
        TrackSpec track = NumberedVideo(0);
        const auto store = [&](size_t n) {
            // The offset is the display place less the decoding place, which is the sample count
            // before this one is added. For IBBP the decoding order is 0, 3, 1, 2 and the offsets
            // are 0, 2, -1, -1. The unsigned difference wraps, and the cast makes it negative.
            track.samples.push_back({.data = Zeros(n + 1),
                                     .isSync = types[n] == 'I',
                                     .isPartialSync = types[n] == 'i',
                                     .compositionOffset = static_cast<int32_t>(n - track.samples.size())});
        };
        for (size_t n = 0, waiting = 0; n < types.size(); ++n) {
            if (types[n] == 'B') continue;
            // A reference picture is stored before the B pictures that wait for it. B pictures
            // after the last reference are never stored, so a pattern should not end in B.
            for (store(n); waiting < n; ++waiting)
                store(waiting);
            waiting = n + 1;
        }
        return track;
    }

    static SampleTable DecodingTable(const IQTTrack& track)
    {
        return track.GetSamples(SampleOrder::Presentation, SampleScope::ForDecoding).value;
    }

    // The pictures, by their place in the pattern, that the records lead to from a frame of the clip.
    static std::set<uint32_t> Plan(const IQTTrack& track, int frame)
    {
        const auto records = track.GetDependencyRecords();
        const SampleTable table = DecodingTable(track);
        std::set<uint32_t> pictures;
        const auto add = [&](int index) {
            pictures.insert(table.at(index + records.at(index).storageDelta).size - 1);
        };
        // The walk always takes the full number of steps. A picture that needs no other must
        // therefore have deltas of zero, so that it leads back to itself and the set absorbs the
        // repeats.
        for (int index = frame + track.GetStorageOffset(), step = 0; step <= kMaxDependencySteps; ++step) {
            add(index);
            // The chain of the second reference is not followed: what it needs has to lie on the
            // chain of the first.
            add(index + records.at(index).secondReferenceDelta);
            index += records.at(index).chainDelta;
        }
        return pictures;
    }
};

TEST_F(DependencyTest, LeadsFromEachPictureToItsReferences)
{
    const struct {
        const char* types;
        int frame;
        std::set<uint32_t> plan;
    } cases[] = {
        {"BBIBBPBBiBBP", 0, {0, 2}},
        {"BBIBBPBBiBBP", 2, {2}},
        {"BBIBBPBBiBBP", 4, {2, 4, 5}},
        {"BBIBBPBBiBBP", 6, {2, 5, 6, 8}},
        {"BBIBBPBBiBBP", 9, {8, 9, 11}},
        {"BBIBBPBBPBBPBBPBBi", 16, {2, 5, 8, 11, 14, 16, 17}},
        {"IBBiBBPBBI", 7, {7, 9}},
        // With no partial sync samples in the file, a sync sample may yet open an open group.
        {"IBBPBBI", 4, {0, 3, 4, 6}},
        {"IPPPPPBBI", 6, {6, 8}},
    };
    for (const auto& [types, frame, plan] : cases)
        EXPECT_EQ(Plan(*OpenTrack(Pictures(types)), frame), plan) << types << " frame " << frame;
}

TEST_F(DependencyTest, ATrimmedTrackKeepsThePicturesThatItsFramesNeed)
{
    TrackSpec video = Pictures("IBBPBBiBBPBBiBBPBBi");
    // The edit shows pictures 11 to 13. Picture 11 needs 12, 9 and the open i 6, and 6 is stored
    // before pictures 4 and 5, so the table begins there: storage offset 7 is 11 - 4, and pictures
    // 4 to 15 make 12 entries.
    video.edits = {{3 * 24, 11}};
    const TrackRef track = OpenTrack(video);

    EXPECT_EQ(track->GetDuration(), 3);
    EXPECT_EQ(track->GetStorageOffset(), 7u);
    EXPECT_EQ(Plan(*track, 0), (std::set<uint32_t>{6, 9, 11, 12}));
    EXPECT_EQ(Plan(*track, 2), (std::set<uint32_t>{12, 13, 15}));
    const SampleTable table = DecodingTable(*track);
    ASSERT_EQ(table.size(), 12u);
    EXPECT_TRUE(table.front().isSync);
    EXPECT_EQ(table.back().timeOffset, 11u);
}

TEST_F(DependencyTest, SaysWhenThePlannerCannotServeATrack)
{
    const auto isServed = [this](const TrackSpec& video) {
        const TrackRef track = OpenTrack(video);
        return track->HasRegularFrameTimes() && track->HasPlannableDependencies();
    };
    EXPECT_TRUE(isServed(Pictures("IPPPPP")));
    for (const char* types : {"IPPPPPP", "IPPPPPBBi", "PPIPP", "BBiBBP"})
        EXPECT_FALSE(isServed(Pictures(types))) << types;

    TrackSpec hiddenOrphans = Pictures("BBiBBP");
    hiddenOrphans.edits = {{4 * 24, 2}};
    EXPECT_TRUE(isServed(hiddenOrphans));

    TrackSpec incomplete = Pictures("IBBPBBP");
    // Decoding order is 0, 3, 1, 2, 6, 4, 5, so this drops picture 5, which no other needs. The
    // erase below drops picture 1, and a gap there is not accepted.
    incomplete.samples.pop_back();
    EXPECT_TRUE(isServed(incomplete));
    incomplete.samples.erase(incomplete.samples.begin() + 2);
    EXPECT_FALSE(isServed(incomplete));

    TrackSpec uneven = Pictures("IPP");
    uneven.samples[1].duration = 2;
    EXPECT_FALSE(isServed(uneven));
}

TEST_F(DependencyTest, RecordsLeadToTheShownSamplesOfFfmpegsOpenGroups)
{
    const TrackRef track =
        Open(GeneratedClip("parser_open_gop.mov",
                           "-f lavfi -i testsrc2=s=64x48:d=1.6 -c:v mpeg2video -g 15 -bf 2"))
            ->GetTracks()[0];
    const SampleTable shown = track->GetSamples().value;
    const SampleTable stored = DecodingTable(*track);
    const auto records = track->GetDependencyRecords();

    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(track->GetStorageOffset(), 0u);
    for (int frame = 0; frame < 40; ++frame)
        EXPECT_EQ(stored.at(frame + records[frame].storageDelta).fileOffset, shown.at(frame).fileOffset);
    // Frame 13 is a B picture between the references 12 (13 - 1) and 15 (13 + 2), and its own
    // sample lies one entry further on in the table.
    EXPECT_EQ(records[13], (FrameDependencyRecord{1, -1, 2}));
}

} // namespace
} // namespace Testing
