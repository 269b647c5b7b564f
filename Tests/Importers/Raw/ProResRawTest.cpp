/*
 * Runs the importer on a ProRes RAW movie with a doubled decoder library, registry, GPU and host.
 * The importer examines this environment once in a process, so each test alters it before the
 * first clip is opened and needs a process to itself. One group of tests breaks a single
 * requirement at a time and expects placeholder frames with a message. The others use a working
 * installation and check the pictures, the decoder limit, GPU warnings, colour spaces and the
 * host's application type.
 */
#include "Activity.h"
#include "HostConfiguration.h"
#include "HostReports.h"
#include "ImporterTest.h"
#include "RawDoubles.h"
#include "Recorder.h"
#include "ScopedSetting.h"
#include "WindowsHooks.h"

#include <gmock/gmock.h>
#include <zebcore/Strings.h>
#include <zebmediatypes/PixelFormat.h>

namespace {

using namespace Testing;
using Frx::DeviceFramework;
using testing::ElementsAre;
using testing::StartsWith;

class ProResRaw : public ImporterTest {
protected:
    void SetUp() override
    {
        // The flag belongs to the process, not to the fixture object, and derived fixtures share
        // it. The exchange returns the old value, so the first test runs and any later one in the
        // same process is skipped.
        static bool isChecked = false;
        if (std::exchange(isChecked, true))
            GTEST_SKIP() << "A process checks its environment once: use CTest.";
    }

    Client::Clip OpenMovie() { return Open(WriteMovie(mScratch / "clip.mov", MakeProResRawMovie({16, 8}))); }

    bool IsGranted()
    {
        CapabilityRec record{.requested = Capability::kProResRaw};
        Module().Call(Selector::QueryCapabilities, &record);
        return record.granted != 0;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Host::UserMessage& message : mMessages.Events())
            texts.push_back(zebcore::string::UTF16to8(message.text));
        return texts;
    }

    // The recorder is a member so that it listens before a test body opens anything. Members are
    // destroyed in reverse order, so it stops before the installation is taken down.
    InstalledProResRaw mInstallation;
    Host::Configuration& mHost = Host::GetConfiguration();
    Recorder<Host::UserMessage> mMessages{Host::UserMessages()};
};

// The name becomes part of the test's name through PrintTo, so it must be unique and hold only
// letters, digits and underscores. A plain function pointer is enough because the lambdas capture
// nothing.
struct Breakage {
    std::string name;
    void (*apply)(InstalledProResRaw&);

    friend void PrintTo(const Breakage& breakage, std::ostream* text) { *text << breakage.name; }
};

using Defect = RawDecoderDouble::Defect;

// Each entry spoils one requirement and leaves the rest intact. The version 0x101, 0x201 has 1 and
// 1 as its low bytes, the same as the rejected version before it, so it is refused only if the
// comparison ignores the higher bits.
const Breakage kBreakages[] = {
    {"NotInstalled", [](auto&) { Host::GetWindowsHooks().registryValueNames.clear(); }},
    {"LibraryMisspelt",
     [](auto& raw) {
         // Only the case of the letters changes, so the entry counts as broken only if the name is
         // compared exactly.
         std::filesystem::rename(raw.Folder() / "PRRawDecoder.dll", raw.Folder() / "prrawdecoder.dll");
     }},
    {"NoVersion", [](auto&) { Host::GetWindowsHooks().productVersions.clear(); }},
    {"RejectedVersion", [](auto&) { Host::GetWindowsHooks().productVersions.begin()->second = {1, 1}; }},
    {"RejectedVersionByItsLowBytes",
     [](auto&) { Host::GetWindowsHooks().productVersions.begin()->second = {0x101, 0x201}; }},
    {"NoAcceleration", [](auto&) { Host::GetConfiguration().hasGPU = false; }},
    {"NoDecompressor", [](auto& raw) { raw.SetDefect(Defect::CannotBeMade); }},
    {"SetUpRefused", [](auto& raw) { raw.SetDefect(Defect::RefusesSetUp); }},
    {"TestFrameFails", [](auto& raw) { raw.SetDefect(Defect::FailsToDecode); }},
    {"NoDevice", [](auto&) { Host::GetConfiguration().gpuDevices.clear(); }},
    {"CannotDebayer", [](auto&) { Host::GetConfiguration().gpuDevices.begin()->second.canDebayer = false; }},
};

class BrokenProResRaw : public ProResRaw, public testing::WithParamInterface<Breakage> {};

TEST_P(BrokenProResRaw, GivesAMessageAnOfferToInstallAndPlaceholderFrames)
{
    GetParam().apply(mInstallation);
    int prompts = 0;
    mHost.initializedComponents = {"Quillet"};
    mHost.promptToInstall = [&](Quillet::InstallableCodec, std::u16string_view) { ++prompts; };
    // Recording must start before the clip is opened, or a report made while opening would be
    // missed.
    const Recorder usage(Host::UsageReports());

    const Client::Clip clip = OpenMovie();
    EXPECT_FALSE(IsGranted());
    EXPECT_EQ(clip.Info().capabilities & Capability::kProResRaw, 0U);
    EXPECT_THAT(clip.PixelFormats(), ElementsAre(Pixels::kBGRX8));
    // In this format the bytes are blue, green, red and an unused one, so the last placeholder
    // pixel has blue 0x20, green 0x07 and no red.
    EXPECT_THAT(clip.ReadFrame({1})->Pixels().last(4), ElementsAre(0x20, 0x07, 0x00, 0xff));
    const Client::AsyncClip async(clip);
    async.Initiate({2});
    EXPECT_TRUE(async.Await({2}));

    // One for the clip and one for its first request.
    const auto explains =
        AllOf(StartsWith("ProRes RAW video could not be decoded."), testing::EndsWith("clip.mov"));
    EXPECT_THAT(Messages(), ElementsAre(explains, explains));
    // Two requests were made, yet the user is asked only once, and the second request adds no
    // message either.
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(
        std::ranges::count(usage.Events(), u"Invalid_ProResRaw_Decoder_Installed;", &Host::UsageReport::text),
        1);
}

INSTANTIATE_TEST_SUITE_P(Environment, BrokenProResRaw, testing::ValuesIn(kBreakages),
                         testing::PrintToStringParamName());

TEST_F(ProResRaw, FramesFollowTheSettingsWithinTheInstanceLimit)
{
    const ScopedSetting limit("Tarquil.ProResRawInstanceCount", 2);
    // The second device has only 1 GiB. The test ends by expecting no messages, so a small device
    // that isn't the primary one must go unmentioned.
    mHost.gpuDevices[DeviceFramework::Secondary] = {"Intel graphics", uint64_t{1} << 30};
    const Client::Clip clip = OpenMovie();
    EXPECT_TRUE(IsGranted());
    EXPECT_THAT(clip.PixelFormats(), ElementsAre(Pixels::kProResRawGPU, Pixels::kBGRXFloat));
    auto& settings = *reinterpret_cast<ProResRawSettings*>(clip.Settings().data());
    EXPECT_EQ(settings, ProResRawSettings{});
    settings.exposure = -2;

    // Examining the environment may make decoders too. Their number is taken here and subtracted
    // later, so that only those made for the requests count against the limit of 2.
    const int madeByTheCheck = mInstallation.GetCounts().made;
    const FrameFormat format{16, 8, Pixels::kBGRXFloat};
    const Client::AsyncClip async(clip);
    mInstallation.HoldDecodes();
    for (int32_t frame = 0; frame < clip.FrameCount(); ++frame)
        async.Initiate({frame, format});
    // Two decodes must be under way at once before any is released. Each completion then lets a
    // waiting frame have a decoder, so the loop completes one decode for each frame.
    mInstallation.AwaitHeldDecodes(2);
    for (int32_t frame = 0; frame < clip.FrameCount(); ++frame)
        mInstallation.CompleteOldestDecode();

    for (int32_t frame = 0; frame < clip.FrameCount(); ++frame)
        EXPECT_THAT(
            async.Find({frame, format})->Pixels(),
            testing::ElementsAreArray(DevelopRawPicture(format, RawSampleOf(frame), {}, clip.Settings())));
    EXPECT_EQ(mInstallation.GetCounts().made - madeByTheCheck, 2);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(ProResRaw, ASmallGPUIsMentionedOnceAndASoftwareRendererEveryThreeHundredFrames)
{
    mHost.gpuDevices[DeviceFramework::Primary].memoryBytes = uint64_t{2} << 30;
    mHost.rendererID = Host::Configuration{}.rendererID;
    // This clip is closed at once. Opening a second one adds no message, so the remark about
    // memory is made once for the process and not for each clip.
    OpenMovie();
    const Client::Clip clip = OpenMovie();
    EXPECT_THAT(Messages(), ElementsAre(StartsWith("The selected GPU renderer does not meet")));

    // All 300 requests are for the same frame and bring just one message, so requests are counted
    // and not different frames. Request 301 below brings the next one.
    for (int request = 0; request < 300; ++request)
        clip.ReadFrame({0, {2, 2, Pixels::kBGRXFloat}});
    EXPECT_THAT(Messages(),
                ElementsAre(testing::_, StartsWith("ProRes RAW video decoding requires GPU renderer")));
    clip.ReadFrame({0});
    EXPECT_EQ(Messages().size(), 3U);
}

TEST_F(ProResRaw, TheSettingsChooseOneOfEightColourSpaces)
{
    mHost.managesSourceColorSpaces = true;
    const Client::Clip clip = OpenMovie();
    ColorSpaceRec record{.importer = clip.Object()};
    // The valid numbers are 1 to 8, so 0 and 9 lie just outside. As 9 comes last, the check after
    // the loop also shows that a refused call leaves the codes from 8 in the record.
    for (const uint32_t number : {0, 8, 9}) {
        ProResRawSettings settings{.colorSpace = number};
        EXPECT_EQ(Module().Call(Selector::GetColorSpaceFromOpaqueData, &settings, &record),
                  number == 8 ? HostResult::Ok : HostResult::OtherError);
    }
    EXPECT_EQ(record.codes.Get(), (vmxSEIColorCodesRec{PrimariesCode::SGamut3Cine, TransferCode::SLog3,
                                                       MatrixCode::Identity, 32, 1, 1, 1}));
}

TEST_F(ProResRaw, ALightweightApplicationLeavesItAlone)
{
    // The installation is in order here, so only the application type can cause the refusal. No
    // decoder is made, not even to examine the environment.
    mHost.applicationType = Vxm::ApplicationType::Lightweight;
    EXPECT_FALSE(IsGranted());
    EXPECT_EQ(OpenMovie().InfoResult(), HostResult::CodecNotNative);
    EXPECT_EQ(mInstallation.GetCounts().made, 0);
}

} // namespace
