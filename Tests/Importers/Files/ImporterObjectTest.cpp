// No selector asks the importer object what it keeps of a clip, so these drive one that is linked in.
#include "HostSuites.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "Tarquil.h"

#include <zebcore/Strings.h>

#include <gmock/gmock.h>

using namespace Testing;

namespace {

class ImporterObject : public ImporterTest {
protected:
    // Module() is called for its effect alone. By then mImporter exists, as member initializers
    // run before the constructor's body.
    ImporterObject() { Module(); }

    // Returns a failed open's result at once, without asking for information. After a successful
    // one the result is that of GetFileInfo, and the tests then read what mImporter kept.
    HostResult OpenAndDescribe(const std::filesystem::path& movie)
    {
        mPath = zebcore::string::UTF8to16(movie.string());
        const FileOpenRec open{.file = {.fileType = "MooV"_fourcc, .path = mPath.c_str()}, .poolID = 1};
        uint64_t handle = 0;
        if (const HostResult result = mImporter->OpenFile(handle, open); result != HostResult::Ok)
            return result;
        EXPECT_FALSE(mImporter->WasInformationAsked());
        imFileInfoRec8 info;
        const HostResult result = mImporter->GetFileInfo(open.file, info);
        Host::TakeString(info.codecDescription);
        return result;
    }

    const std::unique_ptr<Tarquil::Tarquil> mImporter =
        Tarquil::Tarquil::CreateImportModuleInstance(Host::GetHostParams());
    // The open record only points at these characters, so they are a member and outlast the call
    // that passes them on.
    std::u16string mPath;
};

TEST_F(ImporterObject, KeepsTheVideoAndAudioReferencesThatTheParserFound)
{
    TrackSpec video = MakeVideoTrack({}, {Bytes(256, 1), Bytes(256, 2)});
    video.mediaFile = mScratch / "pictures.dat";
    video.dataReference = UrlReference("pictures.dat");
    ASSERT_EQ(OpenAndDescribe(WriteMovie(mScratch / "clip.mov", {.tracks = {video}})), HostResult::Ok);
    EXPECT_TRUE(mImporter->WasInformationAsked());
    // The track's two frames share one media file and give one reference.
    EXPECT_THAT(mImporter->GetVideoReferences(), testing::SizeIs(1));
    EXPECT_THAT(mImporter->GetAudioReferences(), testing::IsEmpty());
    EXPECT_FALSE(mImporter->IsGrowing());
}

TEST_F(ImporterObject, KnowsThatARecordingIsGrowing)
{
    // Of the 25,600 bytes of frames 2,561 are missing, which leaves 89 whole frames and 255 bytes
    // of the next. The movie box comes first so that the loss falls on the frames and not on it.
    const MovieSpec movie{.tracks = {MakeVideoTrack({}, std::vector<Bytes>(100, Bytes(256, 3)))},
                          .userData = {MakeBox("kggf"_fourcc, {Be32(1)})},
                          .movieBoxFirst = true,
                          .missingBytes = 10 * 256 + 1};
    ASSERT_EQ(OpenAndDescribe(WriteMovie(mScratch / "recording.mov", movie)), HostResult::Ok);
    EXPECT_TRUE(mImporter->IsGrowing());
    // The recording opens and is described without an error, yet no video reference is kept for
    // it.
    EXPECT_THAT(mImporter->GetVideoReferences(), testing::IsEmpty());
}

} // namespace
