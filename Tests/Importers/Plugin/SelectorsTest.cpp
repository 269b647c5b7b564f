/*
 * Calls the importer module through its selectors, as a host does, and checks the answers and what
 * is left in the records. Tests either call the module directly with handmade records or open a
 * written movie as a clip and call through that. Blocks that the module hands out come from the
 * host's memory functions and are disposed of through them. Host configuration, allocation faults
 * and captured diagnostics set the scene for the failure cases.
 */
#include "CapturedDiagnostics.h"
#include "Environment.h"
#include "HostConfiguration.h"
#include "HostSuites.h"
#include "ImporterTest.h"
#include "MovieBuilder.h"
#include "RawDoubles.h"
#include "ScopedSetting.h"

#include <HostSDK/SourceSettings.h>
#include <gmock/gmock.h>
#include <zebmediatypes/PixelFormat.h>

namespace Testing {
namespace {

using enum HostResult;
using namespace std::string_view_literals;

class Selectors : public ImporterTest {
protected:
    static TrackSpec Video(const VideoEntry& entry = {})
    {
        return MakeVideoTrack(entry, {Zeros(256), Zeros(256)});
    }
    static const HostMemory& Memory() { return Host::GetHostParams()->Memory(); }

    // Opens and closes a file in one go and returns the answer to the open. It also checks that an
    // importer is handed back exactly when the open succeeds. The close is sent in either case, so
    // after a failure it gets a null importer.
    HostResult OpenResult(const std::filesystem::path& path, FourCC fileType = "MooV"_fourcc)
    {
        const std::u16string name = path.u16string();
        uint64_t handle = 0;
        FileOpenRec record{.file = {.fileType = fileType, .path = name.c_str()}, .poolID = 1};
        const HostResult result = Module().Call(Selector::OpenFile, &handle, &record);
        EXPECT_EQ(record.importer != nullptr, result == Ok);
        Module().Call(Selector::CloseFile, nullptr, record.importer);
        return result;
    }
};

TEST_F(Selectors, NeverUseANullRecordOrObject)
{
    const CapturedDiagnostics captured;
    // Selectors with one fixed answer to null arguments. The others in the range may either not
    // handle the call or report an error. The range runs from -1 to 87, and both ends must be
    // unhandled.
    const std::map<int32_t, HostResult> answers = {{1, Ok},
                                                   {5, NotHandled},
                                                   {9, NotHandled},
                                                   {24, NotHandled},
                                                   {28, SupportsFirstRevision},
                                                   {36, SupportsSecondRevision},
                                                   {71, SupportsThirdRevision},
                                                   {87, NotHandled},
                                                   {-1, NotHandled}};
    for (int32_t selector = -1; selector <= 87; ++selector) {
        const HostResult answer = Module().Call(Selector{selector});
        if (answers.contains(selector))
            EXPECT_EQ(answer, answers.at(selector)) << selector;
        else
            EXPECT_THAT(answer, testing::AnyOf(NotHandled, OtherError)) << selector;
    }

    // The second pass gives real but zeroed records, so the pointers inside them are null instead
    // of the arguments. Most of these selectors must notice that and answer with an error; the
    // four after them stay unhandled.
    imFileInfoRec8 zeros;
    for (const int32_t selector : {23, 27, 45, 46, 47, 52, 56, 58, 65, 67, 73, 83, 84, 86})
        EXPECT_EQ(Module().Call(Selector{selector}, &zeros, &zeros), OtherError) << selector;
    for (const int32_t selector : {29, 48, 66, 72})
        EXPECT_EQ(Module().Call(Selector{selector}, &zeros, &zeros), NotHandled) << selector;
    EXPECT_THAT(captured.Assertions(), testing::IsEmpty());
}

TEST_F(Selectors, OfferMoviesButNotCanonRawWithoutItsDecoder)
{
    EXPECT_EQ(Module().Information().priority, 2U);
    FormatRecord format;
    ASSERT_EQ(Module().CallWithIndex(Selector::EnumerateFormats, 0, &format), Ok);
    EXPECT_EQ(format.fileType, "MooV"_fourcc);
    EXPECT_STREQ(format.name.data(), "QuickTime Movie");
    // The extensions are packed with a null after each and one more at the end, 28 characters in
    // all. The null before a 3 is written with three octal digits, since a shorter escape would
    // swallow the digit.
    EXPECT_EQ(std::string_view(format.extensions.data(), 28), "mov\0003gp\0003g2\0mp4\0m4v\0m4a\0qt\0\0"sv);
    // The list ends after one format, so nothing is offered for Canon raw.
    EXPECT_EQ(Module().CallWithIndex(Selector::EnumerateFormats, 1, &format), EndOfList);

    // A translation of 300 characters is cut to 255 and still ends in a null.
    Host::GetConfiguration().translations["$$$/Quandor/Importers/Tarq/Name1"] = std::string(300, 'n');
    Module().CallWithIndex(Selector::EnumerateFormats, 0, &format);
    EXPECT_EQ(format.name.data(), std::string(255, 'n'));
}

TEST_F(Selectors, HandTheHostItsBlocksOrSayThatMemoryIsShort)
{
    UncompressedSubtype* subtypes = nullptr;
    ASSERT_EQ(Module().Call(Selector::GetUncompressedSubtypes, nullptr, &subtypes), Ok);
    EXPECT_EQ(std::pair(subtypes[0].codec.Get(), subtypes[1].codec.Get()),
              std::pair("v210"_fourcc, "2vuy"_fourcc));
    EXPECT_TRUE(subtypes[1].name.Get().data() == u"Uncompressed YUV 8 bit 4:2:2"sv);
    // After a successful call the block belongs to the caller, who must give it back through the
    // host.
    Memory().disposeBlock(subtypes);

    const Bytes adhr = MakeBox("ADHR"_fourcc, {TextBytes("0001"), Be32(1272), Zeros(16)});
    const Client::Clip clip = Open(WriteMovie(
        mScratch / "dnx.mov", {.tracks = {Video({.codec = "AVdh"_fourcc, .extensions = {adhr}})}}));
    CodecPrivateRec record;
    ASSERT_EQ(clip.Call(Selector::GetCodecPrivateData, record), Ok);
    EXPECT_EQ(record.format.AsUTF8String(), "4374c860-32dc-4e16-aa17-0f8ebe6f10d4");
    // The size is in bytes, so dividing by 4 gives eight 32-bit words. The first is the 1272 that
    // was written into the ADHR box above.
    EXPECT_THAT(std::span(static_cast<const uint32_t*>(record.data.Get()), record.size / 4),
                testing::ElementsAre(1272, 1, 0, 0, 0, 0, 0, 0));
    Memory().disposeBlock(record.data);

    // Makes the next block allocation fail. It is armed anew before each of the two calls, so each
    // one meets the failure itself.
    Host::BlockAllocationFault().FailNth(1);
    EXPECT_EQ(Module().Call(Selector::GetUncompressedSubtypes, nullptr, &subtypes), OutOfMemory);
    Host::BlockAllocationFault().FailNth(1);
    EXPECT_EQ(clip.Call(Selector::GetCodecPrivateData, record), OutOfMemory);
}

TEST_F(Selectors, GrantOnlyTheCapabilitiesThatTheHostHas)
{
    // Both capabilities are always requested, so what is missing from the grant was withheld. The
    // color field starts at 7, a value that shows whether the module wrote to it: it stays 7 for
    // avc1 but becomes 0 or 1 for the two ProRes codecs.
    const auto query = [this](FourCC codec) {
        CapabilityRec record{
            .requested = Capability::kProRes | Capability::kZeroCopy, .codec = codec, .colorManaged = 7};
        EXPECT_EQ(Module().Call(Selector::QueryCapabilities, &record), Ok);
        return std::pair(record.granted.Get(), record.colorManaged.Get());
    };
    EXPECT_EQ(query("avc1"_fourcc), std::pair(Capability::kProRes, 7U));
    EXPECT_EQ(query("aprn"_fourcc), std::pair(Capability::kProRes, 0U));
    Host::GetConfiguration().hasGPU = Host::GetConfiguration().hasZeroCopyAccelerator = true;
    EXPECT_EQ(query("ap4h"_fourcc), std::pair(Capability::kProRes | Capability::kZeroCopy, 1U));
}

TEST_F(Selectors, OpenSaysWhatIsWrongWithAFile)
{
    // The track is well formed but switched off, so the file is recognized as a movie and fails
    // only when there is nothing to create an importer for.
    TrackSpec disabled = Video();
    disabled.enabled = false;
    WriteText(mScratch / "text.mov", "This is not a movie at all.");
    const auto movie = WriteMovie(mScratch / "prise été 東京.mov", {.tracks = {Video()}});

    EXPECT_EQ(OpenResult(movie), Ok);
    EXPECT_EQ(OpenResult(movie, "crm2"_fourcc), Ok);
    // The same file that opened twice above is refused for its type alone.
    EXPECT_EQ(OpenResult(movie, "AVIV"_fourcc), BadFile);
    EXPECT_EQ(OpenResult(mScratch / "missing.mov"), BadFile);
    // A folder exists but can't be read as a file, which gives a different answer from a missing
    // path.
    EXPECT_EQ(OpenResult(mScratch.Path()), OpenFailed);
    EXPECT_EQ(OpenResult(mScratch / "text.mov"), NotAMovie);
    EXPECT_EQ(OpenResult(WriteMovie(mScratch / "disabled.mov", {.tracks = {disabled}})), CreationFailed);
}

TEST_F(Selectors, OpenFailsWhenAReferencedFileIsMissing)
{
    TrackSpec video = Video();
    video.mediaFile = mScratch / "media.dat";
    video.dataReference = UrlReference("media.dat");
    const auto movie = WriteMovie(mScratch / "reference.mov", {.tracks = {video}});
    // The first open, with the media in place, proves that the reference itself is good. The later
    // failures are then due to the removal alone.
    EXPECT_TRUE(Open(movie).Info().isReferenceMovie);
    std::filesystem::remove(video.mediaFile);

    const CapturedDiagnostics captured;
    Host::SetTraceLevel("Tarquil", 0);
    EXPECT_EQ(OpenResult(movie), BadFile);
    // Without the preflight the open must still fail, but it writes no such line. That is why two
    // failures leave exactly one line in the trace.
    const ScopedSetting noPreflight("QT.PreflightExternalReferences", false);
    EXPECT_EQ(OpenResult(movie), BadFile);
    EXPECT_THAT(captured.Lines("Tarquil"),
                testing::ElementsAre(testing::StartsWith("Preflight reference validation failed.")));
}

TEST_F(Selectors, AnObjectThatWasNeverOpenedHasNothingToImport)
{
    FileAccessRec file;
    // Both flags start as true, so the check below shows that the call clears them and doesn't
    // just leave them alone.
    imFileInfoRec8 info{.hasVideo = true, .hasAudio = true};
    EXPECT_EQ(Module().Call(Selector::GetFileInfo, &file, &info), NothingToImport);
    EXPECT_FALSE(info.hasVideo || info.hasAudio);

    imSourceVideoRec request{.importer = info.importer};
    EXPECT_EQ(Module().Call(Selector::GetSourceVideo, nullptr, &request), NotHandled);
    EXPECT_EQ(Module().Call(Selector::Quiet, nullptr, info.importer), Ok);
    EXPECT_EQ(Module().Call(Selector::CloseFile, nullptr, info.importer), Ok);
}

TEST_F(Selectors, AClipWithoutPicturesHasNoAsynchronousImporter)
{
    const Client::Clip clip =
        Open(WriteMovie(mScratch / "sound.mov", {.tracks = {MakeSoundTrack({}, Zeros(4096))}}));
    ASSERT_TRUE(clip.HasAudio());
    // Only the address of this variable matters: finding it unchanged in the record proves that
    // the failed call wrote no importer there.
    int untouched = 0;
    AsyncImporterRec record{.asyncImporter = &untouched};
    EXPECT_EQ(clip.CallFirst(Selector::CreateAsyncImporter, record), OtherError);
    EXPECT_EQ(record.asyncImporter.Get(), &untouched);
    EXPECT_EQ(record.entry.Get(), nullptr);
}

TEST_F(Selectors, FileInfoKeepsOnlySourceSettingsOfTheRightKind)
{
    const Client::Clip clip = Open(WriteMovie(mScratch / "clip.mov", {.tracks = {Video()}}));
    FileAccessRec file{.fileType = "crm2"_fourcc, .path = clip.Path().c_str()};
    imFileInfoRec8 info{.importer = clip.Object()};
    // Each call may hand out a new description string, so it is taken over and the field emptied
    // before the record is used again.
    const auto inform = [&] {
        const HostResult result = Module().Call(Selector::GetFileInfo, &file, &info);
        Host::TakeString(std::exchange(info.codecDescription, {}));
        return result;
    };
    // The pointer is looked up on each use because the call above may replace the block.
    const auto settings = [&]() -> auto& {
        return *static_cast<CanonRawSettings*>(info.sourceSettings.Get());
    };

    // ProRes settings are put where a Canon raw file expects its own. They lie in a host block
    // like those the module allocates, and the call must swap them for default Canon settings.
    info.sourceSettings = new (Memory().newBlock(sizeof(ProResRawSettings))) ProResRawSettings;
    ASSERT_EQ(inform(), Ok);
    EXPECT_EQ(settings(), CanonRawSettings{});
    EXPECT_TRUE(info.sourceSettingsEffect.Get().data() == u"QZ.ORVX CanonRaw.SourceSettings"sv);

    // Settings of the right kind must survive the call. The changed gamma shows in the frame
    // format, which becomes float although 8-bit was filled in beforehand.
    settings().gamma = 2;
    inform();
    FrameDescriptorRec descriptor{.settings = &settings(), .chosenFormat = Pixels::kBGRX8};
    EXPECT_EQ(clip.Call(Selector::SelectClipFrameDescriptor, descriptor), Ok);
    EXPECT_EQ(descriptor.chosenFormat, Pixels::kBGRXFloat);

    // Changing only the type tag makes the block count as the wrong kind again. When its
    // replacement can't be allocated, the pointer must end up null and not point at the old block.
    settings().type = SourceSettingsType::ProResRaw;
    Host::BlockAllocationFault().FailNth(1);
    EXPECT_EQ(inform(), OutOfMemory);
    EXPECT_EQ(info.sourceSettings, nullptr);
}

// Not among the dialogs' tests, since a process that has once had a display keeps it.
TEST_F(Selectors, TheSettingsDialogFailsWithoutADisplay)
{
    // The variable is removed for this scope only, and before the clip is opened.
    const ScopedVariable noDisplay("DISPLAY", std::nullopt);
    const CapturedDiagnostics captured;
    const Client::Clip clip = Open(WriteMovie(mScratch / "clip.mov", MakeProResRawMovie()));
    EXPECT_EQ(ResultOf([&] { clip.ShowSettingsDialog(); }), OtherError);
    EXPECT_THAT(captured.Assertions(), testing::ElementsAre(testing::HasSubstr("there is no display")));
}

} // namespace
} // namespace Testing
