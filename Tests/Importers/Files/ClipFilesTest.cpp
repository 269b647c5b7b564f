/*
 * Tests what the importer does with the files behind a clip: identifying them, listing them, and
 * moving or copying them. The fixture builds small movies in a scratch folder, with their media
 * inside or in files beside them, and calls the selectors as a host would. Most tests then change
 * the folder and check both the answer and whether an open clip can still read its frames.
 */
#include "HostSuites.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"

#include <zebcore/Strings.h>

#include <gmock/gmock.h>

using namespace Testing;
namespace fs = std::filesystem;

namespace {

std::u16string Wide(const fs::path& path)
{
    return zebcore::string::UTF8to16(path.string());
}

class ClipFiles : public ImporterTest {
protected:
    // Two frames filled with different values, so that ReadsItsFrames can tell the second from the
    // first.
    static TrackSpec Video() { return MakeVideoTrack({}, {Bytes(256, 1), Bytes(256, 2)}); }

    // By name alone, so that it is found only beside the movie.
    TrackSpec StoredIn(TrackSpec track, const std::string& name) const
    {
        track.mediaFile = mScratch / name;
        track.dataReference = UrlReference(name);
        return track;
    }

    // The path is the same on every call, so a second movie replaces the first.
    fs::path Write(std::vector<TrackSpec> tracks) const
    {
        return WriteMovie(mScratch / "clip.mov", {.tracks = std::move(tracks)});
    }

    // Gives nothing when the importer leaves the file to the host. Any other failure is reported
    // as a test failure.
    std::optional<std::string> IdentifierOf(const fs::path& movie)
    {
        // The record just points to this text, so it has to live until the call is over.
        const std::u16string path = Wide(movie);
        FileIdentifierRec record{.path = path.c_str()};
        const HostResult result = Module().Call(Selector::CalculateFileIdentifier, &record);
        if (result == HostResult::Ok) return record.identifier.data();
        EXPECT_EQ(result, HostResult::NotHandled);
        return std::nullopt;
    }

    static HostResult Relocate(const Client::Clip& clip, const fs::path& from, const fs::path& to, bool move)
    {
        const std::u16string source = Wide(from), destination = Wide(to);
        MoveOrCopyRec record{.source = source.c_str(), .destination = destination.c_str(), .move = move};
        return clip.CallFirst(Selector::MoveOrCopyFile, record);
    }

    static bool ReadsItsFrames(const Client::Clip& clip)
    {
        clip.Quiet();
        // Frame 1 is the one that Video fills with 2.
        return Client::TopDownBytes(*clip.ReadFrame({.index = 1})) == Bytes(256, 2);
    }

    static void Touch(const fs::path& file)
    {
        // Moves the time on from its old value instead of setting the present, which might equal
        // it on a file system with coarse times.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    }
};

} // namespace

TEST_F(ClipFiles, AReferenceMoviesIdentifierFollowsEveryFile)
{
    const fs::path movie =
        Write({StoredIn(Video(), "pictures"), StoredIn(MakeSoundTrack({}, Zeros(400)), "sound")});
    // Two calls leave one element in the set, so an unchanged movie keeps its identifier.
    std::set identifiers{IdentifierOf(movie), IdentifierOf(movie)};
    ASSERT_THAT(identifiers, testing::ElementsAre(testing::Optional(testing::SizeIs(36))));

    for (const char* name : {"pictures", "clip.mov", "sound"}) {
        Touch(mScratch / name);
        // The insertion succeeds just for an identifier that hasn't been seen, so each touched
        // file must give a new one.
        EXPECT_TRUE(identifiers.insert(IdentifierOf(movie)).second) << name;
    }
    // Only the cache still knows of this one.
    fs::remove(mScratch / "sound");
    EXPECT_TRUE(identifiers.insert(IdentifierOf(movie)).second);
    // A missing identifier would also have counted as new above, so it is ruled out here.
    EXPECT_FALSE(identifiers.contains(std::nullopt));
}

TEST_F(ClipFiles, OtherFilesAreLeftToTheHostToIdentify)
{
    WriteText(mScratch / "notes.mov", "not a movie");
    // The self-contained movie is asked about twice, so that an answer remembered from the first
    // call is tested too.
    for (const fs::path& file :
         {Write({Video()}), mScratch / "clip.mov", mScratch / "notes.mov", mScratch / "missing.mov"})
        EXPECT_FALSE(IdentifierOf(file)) << file;
}

TEST_F(ClipFiles, EveryFileIsListedOnce)
{
    const TrackSpec sound = MakeSoundTrack({}, Zeros(400));
    const fs::path movie =
        Write({StoredIn(Video(), "pictures"), StoredIn(sound, "Sound"), StoredIn(sound, "Sound")});
    // Two tracks share one sound file, which appears once. The list is sorted by path with
    // capitals first, so the movie isn't at its head.
    EXPECT_THAT(Open(movie).Files(),
                testing::ElementsAre(Wide(mScratch / "Sound"), Wide(movie), Wide(mScratch / "pictures")));
    EXPECT_THAT(Open(Write({Video()})).Files(), testing::ElementsAre(Wide(movie)));
}

TEST_F(ClipFiles, AClipGoesOnFromItsCopyOrItsNewPlace)
{
    // The accents check that a path survives the conversion to UTF-16 and back.
    const fs::path source = Write({Video()}), copy = mScratch / "copy.mov", moved = mScratch / "déplacé.mov";
    const Client::Clip clip = Open(source);

    ASSERT_EQ(Relocate(clip, source, copy, false), HostResult::Ok);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(source));
    // With the source gone, the frames can come from nowhere but the copy.
    fs::remove(source);
    EXPECT_TRUE(ReadsItsFrames(clip));

    ASSERT_EQ(Relocate(clip, copy, moved, true), HostResult::Ok);
    // A move leaves nothing at the old place, and the clip must have followed the file.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(ReadsItsFrames(clip));
}

TEST_F(ClipFiles, AFailedMoveOrCopyLosesNothing)
{
    const fs::path source = Write({Video()}), taken = mScratch / "taken.mov";
    const Bytes original = ReadBytes(source);
    WriteText(taken, "someone's work");
    const Client::Clip clip = Open(source);

    // A file that already exists, the clip's own file, and a folder that doesn't exist.
    for (const fs::path& destination : {taken, source, mScratch / "no folder/clip.mov"}) {
        for (const bool move : {false, true}) {
            EXPECT_EQ(Relocate(clip, source, destination, move), HostResult::MoveOrCopyFailed);
            EXPECT_EQ(ReadBytes(source), original);
            EXPECT_EQ(ReadText(taken), "someone's work");
            // The clip must also still work after each failure, since the next round uses it
            // again.
            EXPECT_TRUE(ReadsItsFrames(clip));
        }
    }
}

TEST_F(ClipFiles, AnUnreadableCopyIsRemovedButAnUnreadableMovedFileIsKept)
{
    // The movie names its media by file name alone, so in another folder it can't find the
    // pictures.
    const fs::path source = Write({StoredIn(Video(), "pictures")}), away = mScratch / "away/clip.mov";
    fs::create_directory(away.parent_path());
    const Client::Clip clip = Open(source);

    EXPECT_EQ(Relocate(clip, source, away, false), HostResult::MoveOrCopyFailed);
    // The source still exists after a copy, so the useless copy can go and the clip stays with the
    // source.
    EXPECT_FALSE(fs::exists(away));
    EXPECT_TRUE(ReadsItsFrames(clip));

    EXPECT_EQ(Relocate(clip, source, away, true), HostResult::MoveOrCopyFailed);
    // After a move this is the one movie file left, so removing it would lose the user's work.
    EXPECT_TRUE(fs::exists(away));
    EXPECT_THAT(clip.Description(), testing::HasSubstr("This is a referencing movie."));
}

TEST_F(ClipFiles, TheHostLearnsHowManyFilesThereAreAndMayTakeFewer)
{
    const fs::path movie =
        Write({StoredIn(Video(), "pictures"), StoredIn(MakeSoundTrack({}, Zeros(400)), "Sound")});
    const Client::Clip clip = Open(movie);
    const auto& strings = Host::GetSuite<StringSuite>();
    HostString path;
    strings.fromUTF16(Wide(movie).c_str(), &path);

    // A count of zero with no slots asks just for the number of files.
    FileListRec record{.path = path, .count = 0};
    ASSERT_EQ(clip.CallFirst(Selector::GetFileList, record), HostResult::Ok);
    EXPECT_EQ(record.count, 3);

    std::vector<HostString> slots(3);
    // There are three slots but the importer is told of two, so the third shows whether it writes
    // past the count.
    record = {.path = path, .count = 2, .files = slots.data()};
    ASSERT_EQ(clip.CallFirst(Selector::GetFileList, record), HostResult::Ok);
    std::vector<std::u16string> listed;
    for (const HostString& slot : slots)
        listed.push_back(Host::TakeString(slot));
    Host::TakeString(path);
    // The first two files in sorted order, then the slot that had to stay empty.
    EXPECT_THAT(listed, testing::ElementsAre(Wide(mScratch / "Sound"), Wide(movie), u""));
}

TEST_F(ClipFiles, AMovieWithAFileMissingIsNeverIdentified)
{
    const fs::path movie =
        Write({StoredIn(Video(), "pictures"), StoredIn(MakeSoundTrack({}, Zeros(400)), "sound")});
    // Gone before the first identification, so unlike in the first test no earlier answer can
    // stand in for it.
    fs::remove(mScratch / "sound");
    EXPECT_FALSE(IdentifierOf(movie));
    // What resolved before the missing file names only part of the clip, so it is not kept for later.
    EXPECT_FALSE(IdentifierOf(movie));
}
