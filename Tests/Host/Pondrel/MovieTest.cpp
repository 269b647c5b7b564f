/*
 * Checks whole movies: which files are refused, how damage in one track is contained, when a parse
 * is shared, and how user data, metadata and external media files are found. The cases write a
 * movie, often with one box replaced by a faulty one, and open it again. For external files,
 * Resolve runs the calls in the order they need: collect all references, validate them against the
 * movie's path, then resolve the video, audio and other maps into one list. That list is shared by
 * the three calls and places files by track.
 */
#include "ParserFixture.h"

#include <Pondrel/ExternalReferences.h>

#include <sys/stat.h>

namespace Testing {
namespace {

using namespace QT;
using testing::ElementsAre;

class MovieTest : public ParserFixture {
protected:
    std::optional<std::vector<std::u16string>> Resolve(const MovieSpec& spec) const
    {
        const MovieRef movie = Open(spec);
        const auto all = GetAllExternalReferences(*movie);
        // Validation must come first, because it records in the collection where each file was
        // found, and the calls below use that.
        if (!all || !ValidateExternalReferences(HostPathOf(mPath), *all)) return std::nullopt;
        const ExternalReferenceMaps maps = GetExternalReferences(*movie);
        std::vector<std::u16string> files;
        for (const ReferenceMap* map : {&maps.video, &maps.audio, &maps.other}) {
            // Each call adds to the same list and may move an entry that an earlier call made, so
            // the list is only final after the third.
            if (!ResolveExternalReferences(HostPathOf(mPath), *map, *all, files)) return std::nullopt;
        }
        return files;
    }

    // With a media file given, the movie's samples are placed in that file when it is written;
    // without one, only the reference exists.
    static TrackSpec Referring(const Bytes& reference, const std::filesystem::path& mediaFile = {})
    {
        TrackSpec video = NumberedVideo(2);
        video.dataReference = reference;
        video.mediaFile = mediaFile;
        return video;
    }

    // A video track whose second sample description takes its samples from a second file: a.mov, then b.mov.
    static TrackSpec InTwoFiles()
    {
        TrackSpec video = NumberedVideo(2);
        // A sample description starts with a 4-byte size, a 4-byte codec and 6 reserved bytes. The
        // big-endian reference number is then bytes 14 and 15, and this is its low byte.
        constexpr size_t kReferenceNumberByte = 15;
        video.descriptions.push_back(video.descriptions[0]);
        // Reference numbers count from one, so the first description keeps 1 for a.mov and this
        // one gets 2 for b.mov.
        video.descriptions[1][kReferenceNumberByte] = 2;
        video.replacedBoxes["dref"_fourcc] =
            MakeTableBox("dref"_fourcc, {UrlReference("a.mov"), UrlReference("b.mov")});
        return video;
    }
};

TEST_F(MovieTest, RefusesWhatIsNoMovie)
{
    // Opening a pipe for reading normally waits for a writer. There is none here, so a reader that
    // does not guard against this would hang instead of returning a status.
    ASSERT_EQ(mkfifo((mFolder / "pipe").c_str(), 0600), 0);
    for (const auto& path : {mFolder / "missing", mFolder / "pipe", mFolder.Path()})
        EXPECT_EQ(TryOpen(path).status, Status::CannotOpen) << path;

    const Bytes movie = ReadBytes(WriteMovie(mPath, {.tracks = {NumberedVideo(2)}}));
    // A size of 1 announces a 64-bit size, here 2^64 - 16, and adding that to a position wraps
    // round to a lower one. The 4 in the next case is less than the box's own 8-byte header. A
    // whole movie follows both, so a reader that skips wrongly might still find it.
    const Bytes wrappingSize = Concat({Be32(1), Be32("free"_fourcc), Be64(-16), movie});
    const Bytes tinySize = Concat({Be32(4), Be32("free"_fourcc), movie});
    for (const Bytes& bytes : {Bytes(), TextBytes("This is a letter."), Bytes(movie.begin(), movie.end() - 1),
                               wrappingSize, tinySize}) {
        WriteBytes(mPath, bytes);
        EXPECT_EQ(TryOpen(mPath).status, Status::NotAMovie);
    }
}

TEST_F(MovieTest, DeclinesWhatItWouldDescribeWrongly)
{
    const TrackSpec video = NumberedVideo(2);
    // Unsupported is for well-formed movies of a kind that is not read: fragmented, with a
    // compressed header, or with encrypted sound. Damaged is for a box that claims more bytes than
    // its parent has, a timescale of zero, or 257 tracks. Stray zeros after the last box are
    // accepted.
    const std::pair<MovieSpec, Status> cases[] = {
        {{.tracks = {video}, .movieBoxes = {MakeBox("mvex"_fourcc)}}, Status::Unsupported},
        {{.movieBoxes = {MakeBox("cmov"_fourcc)}}, Status::Unsupported},
        {{.tracks = {video, MakeSoundTrack({.codec = "enca"_fourcc}, Zeros(4))}}, Status::Unsupported},
        {{.tracks = {video}, .movieBoxes = {Be32(9999), Be32("trak"_fourcc)}}, Status::Damaged},
        {{.timescale = 0, .tracks = {video}}, Status::Damaged},
        {{.tracks = std::vector(257, video)}, Status::Damaged},
        {{.tracks = {video}, .movieBoxes = {MakeBox("free"_fourcc), Zeros(13)}}, Status::Ok},
    };
    for (const auto& [movie, status] : cases)
        EXPECT_EQ(TryOpen(WriteMovie(mPath, movie)).status, status);
}

TEST_F(MovieTest, ADamagedTrackIsUnreadableAndSparesTheOthers)
{
    const auto table = [](FourCC type, const std::vector<Bytes>& fields) {
        return std::pair(type, MakeFullBox(type, 0, 0, fields));
    };
    // Both tracks have three samples, so a constant size for 4 samples or durations for 2
    // contradict the other tables. The ctts count of 0x20000000 times 8 bytes is 2^32, which wraps
    // to 0 in 32 bits. Chunk numbers start at one and must rise, so 0 and the order 1, 3, 2 are
    // refused. The zeroed mdhd has a timescale of zero.
    const std::pair<FourCC, Bytes> cases[] = {
        table("stsz"_fourcc, {Be32(0), Be32(-1)}),
        table("stsz"_fourcc, {Be32(1), Be32(4)}),
        table("stts"_fourcc, {Be32(1), Be32(2), Be32(1)}),
        table("stts"_fourcc, {Be32(0)}),
        table("ctts"_fourcc, {Be32(0x20000000)}),
        table("stco"_fourcc, {Be32(2), Zeros(8)}),
        table("stsc"_fourcc, {Be32(1), Be32(0), Be32(3), Be32(1)}),
        table("stsc"_fourcc,
              {Be32(3), Be32(1), Be32(3), Be32(1), Be32(3), Be32(3), Be32(1), Be32(2), Be32(3), Be32(1)}),
        table("stsd"_fourcc, {Be32(0)}),
        table("stsd"_fourcc, {Be32(1), MakePlainDescription("apch"_fourcc)}),
        table("stsd"_fourcc, {Be32(1), MakeVideoDescription({.width = 0})}),
        table("stsd"_fourcc, {Be32(1), MakeVideoDescription({.width = 16000, .height = 16000})}),
        table("mdhd"_fourcc, {Zeros(20)}),
        {"stco"_fourcc, {}},
    };
    for (const auto& replacement : cases) {
        SCOPED_TRACE(testing::PrintToString(replacement.second));
        MovieSpec spec{.tracks = {NumberedVideo(3), NumberedVideo(3)}};
        spec.tracks[0].replacedBoxes = {replacement};
        // The movie itself must still open: damage inside a track is reported by that track alone.
        const MovieRef movie = Open(spec);
        EXPECT_FALSE(movie->GetTracks()[0]->IsReadable());
        EXPECT_EQ(movie->GetTracks()[0]->GetSamples().status, Status::Damaged);
        EXPECT_EQ(movie->GetTracks()[1]->GetSamples().value.size(), 3u);
    }
}

TEST_F(MovieTest, ListsNoSampleThatTheFileCannotJustify)
{
    TrackSpec huge = NumberedVideo(1);
    // One sample of 2^28 bytes is consistent within the tables, but reaches far beyond the end of
    // the file.
    huge.replacedBoxes["stsz"_fourcc] = MakeFullBox("stsz"_fourcc, 0, 0, {Be32(1 << 28), Be32(1)});
    EXPECT_EQ(OpenTrack(huge)->GetSamples().status, Status::Damaged);

    TrackSpec wrapping = NumberedVideo(1);
    // The chunk offset is 2^64 - 1, so adding the sample's size wraps to a small number that would
    // seem to lie inside the file.
    wrapping.replacedBoxes["stco"_fourcc] = MakeTableBox("co64"_fourcc, {Be64(-1)});
    EXPECT_EQ(OpenTrack(wrapping)->GetSamples().status, Status::Damaged);
}

TEST_F(MovieTest, SharesAParseOnlyWhileTheFileStaysTheSame)
{
    const MovieRef fresh = Open(MovieSpec{.userData = {TextUserData("REL", "A")}});
    // The file has only just been written, and a further change could leave the same modification
    // time, so its parse is not shared yet.
    EXPECT_NE(Open(mPath), fresh);

    // An hour-old file counts as settled, so the two opens that follow must give the same movie
    // object.
    std::filesystem::last_write_time(mPath, std::filesystem::last_write_time(mPath) - std::chrono::hours(1));
    const MovieRef settled = Open(mPath);
    EXPECT_EQ(Open(mPath), settled);

    // The new text is as long as the old one, so the size of the file does not give the change
    // away.
    const MovieRef rewritten = Open(MovieSpec{.userData = {TextUserData("REL", "B")}});
    EXPECT_EQ(Copy(rewritten->GetUserData(TextUserDataType("REL")).value()), TextBytes("B"));
}

TEST_F(MovieTest, ReadsUserData)
{
    const BoxUuid identifier{1, 2, 3};
    const Bytes iTunesStyle =
        MakeBox(TextUserDataType("COM"), {MakeBox("data"_fourcc, {Be32(1), Be32(0), TextBytes("Take 2")})});
    // The REL entry claims 99 bytes of text but has 2, and the text is cut to what is there. The
    // first uuid box has 3 bytes, too few for a 16-byte identifier, and must not stop the search
    // for the second.
    const MovieRef movie =
        Open(MovieSpec{.userData = {TextUserData("TIM", "01:00:00:00"), iTunesStyle,
                                    MakeBox(TextUserDataType("REL"), {Be16(99), Be16(0), TextBytes("A1")}),
                                    MakeBox("24dv"_fourcc, {{0, 1, 0}}), Be32(0)},
                       .movieBoxes = {MakeBox("uuid"_fourcc, {Zeros(3)}),
                                      MakeBox("uuid"_fourcc, {Copy(identifier), {7, 8}})}});

    EXPECT_EQ(Copy(movie->GetUserData(TextUserDataType("TIM")).value()), TextBytes("01:00:00:00"));
    EXPECT_EQ(Copy(movie->GetUserData(TextUserDataType("COM")).value()), TextBytes("Take 2"));
    EXPECT_EQ(Copy(movie->GetUserData(TextUserDataType("REL")).value()), TextBytes("A1"));
    EXPECT_THAT(Copy(movie->GetUserData("24dv"_fourcc).value()), ElementsAre(0, 1, 0));
    EXPECT_FALSE(movie->GetUserData("kggf"_fourcc));
    EXPECT_THAT(Copy(movie->FindUuidBox(identifier).value()), ElementsAre(7, 8));
    EXPECT_FALSE(movie->FindUuidBox({}));
}

TEST_F(MovieTest, ReadsKeyedMetadataInBothStylesWithItsPlaceInTheFile)
{
    const Bytes look{9, 0, 7};
    // Four entries are written, but the two named model count as one, and the movie's own metadata
    // wins over the user data. The wide entry is big-endian UTF-16 and is returned as UTF-8. The
    // zero byte after "first" is dropped, while the zero inside the binary value stays.
    const MovieRef movie = Open(MovieSpec{
        .tracks = {NumberedVideo(2)},
        .userData = {MakeMetaBox({{"model", TextBytes("second")}, {"wide", {0, 'h', 0, 0xE9}, 2}}, true)},
        .metadata = {{"model", Concat({TextBytes("first"), Be8(0)})},
                     {"look", look, MetadataSpec::kBinary}}});

    ASSERT_EQ(movie->GetMetadata().size(), 3u);
    EXPECT_EQ(std::get<std::string>(movie->FindMetadata("model")->value), "first");
    EXPECT_EQ(std::get<std::string>(movie->FindMetadata("wide")->value), "hé");
    EXPECT_EQ(Copy(std::get<ByteSpan>(movie->FindMetadata("look")->value)), look);
    // The entry's offset is relative to the movie data, so the base offset has to be added to get
    // the place in the file.
    EXPECT_EQ(BytesAt(movie->FindMetadata("look")->fileOffset + movie->GetBaseOffset(), look.size()), look);
}

TEST_F(MovieTest, FindsReferencedFilesBesideTheMovieAndThenWhereTheyWere)
{
    mPath = mFolder / "edits/clip.mov";
    const auto elsewhere = mFolder / "card 1/a.mov";
    // The order of the cases matters, as the files of earlier ones stay. The sixth repeats the
    // first reference but now has an a.mov beside the movie, which wins over the original place;
    // run earlier, it would change the first result. In the fifth, the file beside the movie with
    // the wanted name is the movie itself, which must not be taken. The last has a Windows path,
    // of which only the file name can be used.
    const std::pair<Bytes, std::filesystem::path> cases[] = {
        {AliasReference(elsewhere), elsewhere},
        {UrlReference("file://localhost" + mFolder.Path().string() + "/card%201/a.mov"), elsewhere},
        {AliasReference("/gone/card 1/a.mov", 1, 1), mFolder / "edits/../card 1/a.mov"},
        {UrlReference("media/b.mov"), mFolder / "edits/media/b.mov"},
        {AliasReference(mFolder / "card 1/clip.mov"), mFolder / "card 1/clip.mov"},
        {AliasReference(elsewhere), mFolder / "edits/a.mov"},
        {UrlReference("file:///D:/rushes\\c.mov"), mFolder / "edits/c.mov"},
    };
    for (const auto& [reference, file] : cases) {
        const auto files = Resolve({.tracks = {MakeSoundTrack({}, Zeros(4)), Referring(reference, file)}});
        ASSERT_TRUE(files) << file;
        // The sound is track 0 and lies in the movie, so the movie comes first although the video
        // map is resolved before the audio map.
        EXPECT_THAT(*files, ElementsAre(HostPathOf(mPath), HostPathOf(file)));
    }

    const MovieRef movie = Open(mPath);
    EXPECT_TRUE(movie->IsReferenceMovie());
    EXPECT_TRUE(movie->GetTracks()[1]->IsInReferencedFile());
    EXPECT_FALSE(movie->GetTracks()[1]->IsSelfContained());
    // The maps are keyed by track index and list no track that lies in the movie itself, so the
    // audio map is empty.
    EXPECT_TRUE(GetExternalReferences(*movie).video.contains(1));
    EXPECT_TRUE(GetExternalReferences(*movie).audio.empty());
}

TEST_F(MovieTest, ResolvesOnlyToRegularLocalFiles)
{
    // Two of the references name a.mov on another host. With this file beside the movie, they
    // would resolve if the host were ignored and only the name were looked up.
    WriteText(mFolder / "a.mov", "beside the movie");
    for (const std::string url : {"missing.mov", "file:///dev/zero", "..", "http://example.com/a.mov",
                                  "file://server/a.mov", "clip été.mov"})
        EXPECT_EQ(Resolve({.tracks = {Referring(UrlReference(url))}}), std::nullopt) << url;
}

TEST_F(MovieTest, ATrackInSeveralFilesIsInNoOneOfThem)
{
    const TrackSpec video = InTwoFiles();
    WriteText(mFolder / "a.mov", "a");
    WriteText(mFolder / "b.mov", "b");

    EXPECT_FALSE(OpenTrack(video)->IsSelfContained() || OpenTrack(video)->IsInReferencedFile());
    // The track's first file takes place 0, and its second file comes after the movie.
    EXPECT_THAT(Resolve({.tracks = {video}}).value(),
                ElementsAre(HostPathOf(mFolder / "a.mov"), HostPathOf(mPath), HostPathOf(mFolder / "b.mov")));
}

// Where the validation found a file is where the three resolves find it; another movie path looks again.
TEST_F(MovieTest, ValidatingAndResolvingLookForEachFileOnce)
{
    const auto file = mFolder / "a.mov";
    const MovieRef movie =
        Open({.tracks = {MakeSoundTrack({}, Zeros(4)), Referring(UrlReference("a.mov"), file)}});
    const auto all = GetAllExternalReferences(*movie).value();
    ASSERT_TRUE(ValidateExternalReferences(HostPathOf(mPath), all));
    // The file is gone from its place now, so resolving can succeed only with what the validation
    // remembered.
    std::filesystem::rename(file, mFolder / "moved.mov");

    const ExternalReferenceMaps maps = GetExternalReferences(*movie);
    std::vector<std::u16string> files;
    for (const ReferenceMap* map : {&maps.video, &maps.audio, &maps.other})
        ASSERT_TRUE(ResolveExternalReferences(HostPathOf(mPath), *map, all, files));
    EXPECT_THAT(files, ElementsAre(HostPathOf(mPath), HostPathOf(file)));
    EXPECT_FALSE(ValidateExternalReferences(HostPathOf(mFolder / "other.mov"), all));
    // A newly made collection remembers nothing, so this looks on the disk and fails.
    EXPECT_FALSE(ValidateExternalReferences(HostPathOf(mPath), GetAllExternalReferences(*movie).value()));
}

// The sound's file takes the place that the video's second file had after the first call.
TEST_F(MovieTest, EachTrackKeepsItsPlaceWhateverTheOrderOfTheMaps)
{
    const TrackSpec video = InTwoFiles();
    TrackSpec sound = MakeSoundTrack({}, Zeros(4));
    sound.dataReference = UrlReference("c.mov");
    sound.mediaFile = mFolder / "c.mov";
    WriteText(mFolder / "a.mov", "a");
    WriteText(mFolder / "b.mov", "b");

    const auto files = Resolve({.tracks = {video, sound}}).value();
    ASSERT_GE(files.size(), 2u);
    // Place n belongs to track n: the video keeps its first file at 0 and the sound gets 1.
    EXPECT_EQ(files[0], HostPathOf(mFolder / "a.mov"));
    EXPECT_EQ(files[1], HostPathOf(mFolder / "c.mov"));
    // The file that had to give way must still be in the list, though its place is left open.
    for (const auto& file : {mFolder / "b.mov", mPath})
        EXPECT_THAT(files, testing::Contains(HostPathOf(file)));
}

} // namespace
} // namespace Testing
