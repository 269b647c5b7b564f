/*
 * Drives the source settings dialogs as a user would and compares the screen, the stored settings,
 * the analytics events and the transmitted frames with what they should be. Expected pictures come
 * from developing the same raw samples with the same settings outside the dialog. The dialog works
 * while the test runs on, so a test waits for a visible effect before it takes the next step or
 * looks at a result. The transmit tests hold back the receiver to control when frames queue up,
 * and the last group runs the driver as a process of its own.
 */
#include "Activity.h"
#include "BuildFolder.h"
#include "DialogUser.h"
#include "Environment.h"
#include "HostAnalytics.h"
#include "HostConfiguration.h"
#include "HostSuites.h"
#include "HostTransmit.h"
#include "ImporterTest.h"
#include "PreviewTransmit.h"
#include "Process.h"
#include "RawDoubles.h"
#include "Recorder.h"
#include "SuiteCache.h"

#include <gmock/gmock.h>
#include <zebcore/Threads.h>

#include <thread>

namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;
using zebappsupport::analytics::KwrEvent;

// A quarter of it is as wide as the preview, so the screen shows its pixels as they are.
constexpr RawClip kWideClip{.width = 2400, .height = 400, .frameCount = 12};
constexpr int kPreviewWidth = 600;
constexpr int kPreviewHeight = 390;

// The settings travel as the raw bytes of their struct, so a caller must pass the exact struct
// that the decoder reads.
template <typename Settings>
Bytes Develop(const FrameFormat& format, int32_t frame, const Settings& settings)
{
    // Metadata goes with Canon frames alone; for ProRes it stays empty.
    const Bytes metadata = std::is_same_v<Settings, CanonRawSettings> ? CanonMetadataOf(frame) : Bytes{};
    return DevelopRawPicture(format, RawSampleOf(frame), metadata,
                             {reinterpret_cast<const uint8_t*>(&settings), sizeof settings});
}

// Upright, between black bands.
std::vector<Host::RGBPixel> PreviewOf(int32_t frame, const auto& settings)
{
    // 2400 x 400 becomes 600 x 100, so the width fits the preview exactly.
    constexpr int kHeight = kWideClip.height / 4;
    const Bytes bottomUp = Develop({kPreviewWidth, kHeight, Pixels::kBGRX8}, frame, settings);
    std::vector<Host::RGBPixel> screen(kPreviewWidth * kPreviewHeight);
    const uint8_t* bgrx = bottomUp.data();
    // The developed picture starts with its lowest row. Row 0 lands on screen row (390 + 100) / 2
    // - 1 = 244 and row 99 on 145, which leaves 145 black rows on either side.
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kPreviewWidth; ++x, bgrx += 4)
            screen[((kPreviewHeight + kHeight) / 2 - 1 - row) * kPreviewWidth + x] = {bgrx[2], bgrx[1],
                                                                                      bgrx[0]};
    return screen;
}

// Flattens an event into one line, with its data in the order reported, so that a test can compare
// it as text.
std::string Summary(const KwrEvent& event)
{
    std::string text = event.category + " " + event.subcategory + " " + event.action + " " + event.subject;
    for (const auto& data : event.data)
        text += "; " + data.group + "." + data.name + "=" + data.value;
    return text;
}

// Both decoders are installed for every test here, and the recorder listens from before the first
// dialog opens.
class SetupDialog : public ImporterTest {
protected:
    Client::Clip OpenCanon(const RawClip& clip = kWideClip)
    {
        return Open(WriteMovie(mScratch / "clip.crm", MakeCanonRawMovie(clip)));
    }
    Client::Clip OpenProRes(const RawClip& clip = kWideClip)
    {
        return Open(WriteMovie(mScratch / "clip.mov", MakeProResRawMovie(clip)));
    }

    InstalledCanonRaw mCanonDecoder;
    InstalledProResRaw mProResDecoder;
    Recorder<KwrEvent> mAnalytics{Host::AnalyticsEvents()};
};

TEST_F(SetupDialog, EveryCanonControlChangesThePreviewAndOKKeepsTheResult)
{
    const Client::Clip clip = OpenCanon();
    // Refers to the clip's own settings, so it shows whatever the dialog writes back.
    const CanonRawSettings& stored = *clip.SettingsAs<CanonRawSettings>();
    // The expected settings, changed by hand along with each action below.
    CanonRawSettings settings = stored;
    DialogUser user(clip, kCanonTitle);
    int32_t frame = 0;
    // Captures by reference, so each call uses the frame and settings of that moment.
    const auto expectPreview = [&] { user.AwaitPreview(PreviewOf(frame, settings)); };
    expectPreview();
    user.AwaitValue("colorTemperatureHotTextNumber", kAsShotKelvin);

    user.Press("Right Right"); // the scrub slider starts with the focus
    frame = 2;
    expectPreview();
    // A drag past the end of the slider stops at the last frame, 11.
    user.Drag("scrubSlider", 1.02);
    frame = kWideClip.frameCount - 1;
    expectPreview();

    // Overshoots as well, and stops at the highest temperature.
    user.Drag("colorTemperatureSlider", 1.1);
    settings.colorTemperature = 15000;
    expectPreview();
    user.AwaitValue("colorTemperatureHotTextNumber", 15000);
    // The temperature is whole, so 4321.5 rounds up to 4322.
    user.Type("colorTemperatureHotTextNumber", "4321.5");
    settings.colorTemperature = 4322;
    expectPreview();
    user.AwaitValue("colorTemperatureSlider", 4322);

    user.Drag("tintSlider", -0.1);
    settings.tint = -10;
    expectPreview();
    // Typing is held to the slider's range too: 12 becomes 10.
    user.Type("tintHotTextNumber", "12");
    settings.tint = 10;
    expectPreview();
    user.AwaitValue("tintSlider", 10);

    user.Drag("exposureSlider", 1.1);
    settings.exposure = 3;
    expectPreview();
    user.Type("exposureHotTextNumber", "-1.2");
    // One step up adds 0.1, from -1.2 to -1.1.
    user.Press("Up");
    settings.exposure = -1.1F;
    expectPreview();

    user.Pick("colorSpacePopup", u"BT.2020");
    settings.colorSpace = 2;
    expectPreview();
    user.Pick("gammaPopup", u"PQ (OOTF On)");
    settings.gamma = 0x20002;
    expectPreview();
    // BT.709 doesn't offer the PQ gamma picked above, so the dialog has to change the gamma along
    // with the colour space. It takes BT.709, the entry at index 2 of the shorter list.
    user.Pick("colorSpacePopup", u"BT.709");
    settings.colorSpace = 4;
    settings.gamma = 2;
    expectPreview();
    EXPECT_THAT(user.ItemsOf("gammaPopup"),
                ElementsAre(u"Canon Log 2", u"Canon Log 3", u"BT.709", u"Wide DR"));
    EXPECT_EQ(user.SelectionOf("gammaPopup"), 2);

    user.Click("okButton");
    // The settings and the event are compared after the dialog has ended, since the click alone
    // doesn't mean that they are written.
    user.AwaitEnd();
    EXPECT_EQ(stored, settings);
    ASSERT_EQ(mAnalytics.Events().size(), 1);
    // The exposure is a float, so -1.1 is reported as the nearest value that a float can hold. A
    // setting that the event has no value for reads (none).
    EXPECT_EQ(
        Summary(mAnalytics.Events()[0]),
        "ASSETMGMT Properties modify source-settings; zeb.video_codec_four_cc=CRAW; content.extension=.crm; "
        "zeb.colorspace_name=BT.709/BT.709; zeb.exposure=-1.10000002384; zeb.white_balance=(none); "
        "zeb.tint=10; zeb.color_version=(none); zeb.color_temperature=4322; "
        "zeb.ui_path_to_access=click:source-settings-dialog");
}

TEST_F(SetupDialog, EveryProResControlChangesThePreviewAndEnterKeepsTheResult)
{
    const Client::Clip clip = OpenProRes();
    DialogUser user(clip, kProResTitle);
    user.AwaitPreview(PreviewOf(0, ProResRawSettings{}));
    // Every preview from here on is of the last frame, which shows that changing a setting doesn't
    // move the scrub slider.
    user.Press("End");
    constexpr int32_t kLast = kWideClip.frameCount - 1;

    user.Drag("exposureSlider", 1.1);
    user.AwaitPreview(PreviewOf(kLast, ProResRawSettings{.exposure = 10}));
    user.Pick("colorSpacePopup", u"V-Gamut/V-Log");
    user.AwaitPreview(PreviewOf(kLast, ProResRawSettings{.exposure = 10, .colorSpace = 6}));
    // Default resets exposure and colour space together but stays on the current frame.
    user.Click("defaultButton");
    user.AwaitPreview(PreviewOf(kLast, ProResRawSettings{}));
    user.AwaitValue("exposureHotTextNumber", 0);

    // Below the range, so it is held to -10.
    user.Type("exposureHotTextNumber", "-12.5");
    user.AwaitPreview(PreviewOf(kLast, ProResRawSettings{.exposure = -10}));
    user.AwaitValue("exposureSlider", -10);
    user.Pick("colorSpacePopup", u"S-Gamut3.Cine/S-Log3");
    // From the pop-up back to the number, whose text the typing replaces.
    user.Press("shift+Tab 7 period 2 5 Return");
    user.AwaitEnd();

    // 7.25 comes back whole: typed exposures aren't rounded to the 0.1 of a key step.
    EXPECT_EQ(*clip.SettingsAs<ProResRawSettings>(), (ProResRawSettings{.exposure = 7.25, .colorSpace = 8}));
    ASSERT_EQ(mAnalytics.Events().size(), 1);
    EXPECT_THAT(
        Summary(mAnalytics.Events()[0]),
        HasSubstr("four_cc=aprn; content.extension=.MOV; zeb.colorspace_name=S-Gamut3.Cine/S-Log3; "
                  "zeb.exposure=7.25; zeb.white_balance=(none); zeb.tint=(none); zeb.color_version=(none); "
                  "zeb.color_temperature=(none)"));
}

TEST_F(SetupDialog, EveryOtherWayOutKeepsTheOldSettings)
{
    const std::function<void(DialogUser&)> waysOut[] = {[](DialogUser& user) { user.Click("cancelButton"); },
                                                        [](DialogUser& user) { user.Press("Escape"); },
                                                        &DialogUser::CloseWindow};
    const Client::Clip canon = OpenCanon({});
    const Client::Clip proRes = OpenProRes({});
    for (const auto& [clip, title] : {std::pair{&canon, kCanonTitle}, {&proRes, kProResTitle}}) {
        // A copy, because the clip's own bytes are what a faulty exit would change.
        const Bytes before(clip->Settings().begin(), clip->Settings().end());
        for (const auto& leave : waysOut) {
            DialogUser user(*clip, title);
            user.Type("exposureHotTextNumber", "2");
            // Until the slider has followed, the edit may not have reached the dialog, and
            // unchanged settings would prove nothing.
            user.AwaitValue("exposureSlider", 2);
            leave(user);
            user.AwaitEnd();
            EXPECT_THAT(clip->Settings(), testing::ElementsAreArray(before));
            // The dialog must also give up its transmit instance, whichever way it closes.
            EXPECT_EQ(Host::TransmitInstanceCount(), 0);
        }
    }
    // Six dialogs were left without accepting, and none of them reports a change.
    EXPECT_TRUE(mAnalytics.Events().empty());
}

TEST_F(SetupDialog, OddCanonSettingsStayUntilDefaultRestoresTheCameras)
{
    // The dialog has to work without the transmit suite as well.
    Host::RefuseSuite(TransmitInvocationSuite::kName);
    const Client::Clip clip = OpenCanon({});
    CanonRawSettings& stored = *clip.SettingsAs<CanonRawSettings>();
    stored.sensitivity = 800;
    // Taken after the sensitivity is set and before the rest, so it holds exactly what Default
    // should leave behind: the sensitivity of 800 stays and the other changes go.
    const CanonRawSettings asShot = stored;
    stored.colorTemperature = 90000;
    stored.tint = stored.exposure = 1;
    stored.colorSpace = 77;
    stored.gamma = 0x20001;
    const CanonRawSettings odd = stored;
    {
        DialogUser user(clip, kCanonTitle);
        // Colour space 77 isn't one the dialog knows, yet the gamma list still has an entry
        // selected for 0x20001.
        EXPECT_EQ(user.ItemsOf("gammaPopup").at(user.SelectionOf("gammaPopup")), u"BT.709");
        user.Press("Return");
        user.AwaitEnd();
        // Accepting without touching a control must not pull 90000 or 77 into range just because
        // the controls can't show them.
        EXPECT_EQ(stored, odd);
        // Accepting is reported even when nothing changed.
        EXPECT_THAT(Summary(mAnalytics.Events().at(0)), HasSubstr("colorspace_name=(unknown)"));
    }
    DialogUser user(clip, kCanonTitle);
    user.Click("defaultButton");
    // Shows that the click on Default has taken effect before OK is clicked.
    user.AwaitValue("tintSlider", kAsShotTint);
    user.Click("okButton");
    user.AwaitEnd();
    EXPECT_EQ(stored, asShot);
}

TEST_F(SetupDialog, AFrameThatFailsLeavesNoStalePicture)
{
    Host::GetConfiguration().managesSourceColorSpaces = true;
    const Client::Clip clip = OpenProRes();
    DialogUser user(clip, kProResTitle);
    user.AwaitPreview(PreviewOf(0, ProResRawSettings{}));

    mProResDecoder.SetDefect(RawDecoderDouble::Defect::FailsToDecode);
    user.Press("Right");
    // The failed frame leaves the plain background over the whole preview, without black bands and
    // without frame 0.
    constexpr Host::RGBPixel kBackground{0x1b, 0x1c, 0x1e};
    user.AwaitPreview(std::vector(kPreviewWidth * kPreviewHeight, kBackground));

    mProResDecoder.SetDefect(RawDecoderDouble::Defect::None);
    // The user does nothing here. The host's request for frames is what has to bring the picture
    // of frame 1.
    Host::RequestTransmitFrames();
    user.AwaitPreview(PreviewOf(1, ProResRawSettings{}));
}

TEST_F(SetupDialog, SelectorOpensNothingForWrongOrBusySettings)
{
    // Without a display no window can open, so a call that returns Ok has turned the settings down
    // before trying.
    const ScopedVariable noDisplay("DISPLAY", std::nullopt);
    const Client::Clip canon = OpenCanon({});
    const Client::Clip proRes = OpenProRes({});
    const Client::Clip other = Open(WriteMovie(
        mScratch / "other.mov",
        {.tracks = {MakeVideoTrack({.codec = "2vuy"_fourcc, .width = 2, .height = 1}, {Bytes(4)})}}));
    CanonRawSettings canonSettings;
    ProResRawSettings proResSettings;
    const auto show = [](const Client::Clip& clip, void* settings, bool busy = false) {
        SourceSettingsDialogRec record{.settings = settings, .busy = busy};
        return clip.Call(Selector::ShowSourceSettingsDialog, record);
    };

    // The settings fit this clip, so the busy flag counts. For the Canon clip below, the same flag
    // still gives Ok.
    EXPECT_EQ(show(proRes, &proResSettings, true), HostResult::DialogBusy);
    EXPECT_EQ(show(proRes, &canonSettings), HostResult::Ok);
    EXPECT_EQ(show(proRes, nullptr), HostResult::Ok);
    EXPECT_EQ(show(canon, &canonSettings, true), HostResult::Ok);
    EXPECT_EQ(show(canon, &proResSettings), HostResult::Ok);
    // This movie's codec is neither of the raw ones, so there is no dialog for it.
    EXPECT_EQ(show(other, &canonSettings), HostResult::Ok);
    // No call got as far as decoding a frame for a preview.
    EXPECT_EQ(mCanonDecoder.GetCounts().decodes, 0);

    imFileInfoRec8 unopened;
    Module().Call(Selector::CreateImporter, nullptr, &unopened);
    // This importer was created but has never opened a file. It answers DialogBusy although the
    // record doesn't say busy.
    SourceSettingsDialogRec record{.importer = unopened.importer, .settings = &canonSettings};
    EXPECT_EQ(Module().Call(Selector::ShowSourceSettingsDialog, nullptr, &record), HostResult::DialogBusy);
    Module().Call(Selector::CloseFile, nullptr, unopened.importer);
}

// ---- The transmit output

// A monitor that takes no further frame until it is let go.
class SlowMonitor {
public:
    // The host needs an output before the dialog opens, so a test declares its monitor before its
    // DialogUser.
    SlowMonitor() { Host::GetConfiguration().transmitOutputCount = 1; }

    void LetGo() { mGate.Open(); }

    // Returns a copy of everything received so far, which may be more than the count asked for.
    std::vector<Host::TransmittedFrame> AwaitFrames(size_t count)
    {
        WaitUntil("the frames are transmitted", [&] {
            const std::scoped_lock lock(mMutex);
            return mFrames.size() >= count;
        });
        // The condition's own lock ended with its last call, so the list has to be locked again
        // for the copy.
        const std::scoped_lock lock(mMutex);
        return mFrames;
    }

private:
    void Receive(const Host::TransmittedFrame& frame)
    {
        {
            // The frame is recorded before the wait, so a test can see that it arrived while the
            // monitor still holds it. The lock ends first, or AwaitFrames would be stuck until the
            // gate opens.
            const std::scoped_lock lock(mMutex);
            mFrames.push_back(frame);
        }
        // The limit keeps a test that never lets go from hanging for good.
        mGate.Wait(std::chrono::minutes(1));
    }

    zebcore::threads::Gate mGate;
    std::mutex mMutex;
    std::vector<Host::TransmittedFrame> mFrames;
    // Declared last, because Receive uses the gate, the mutex and the list: they exist before the
    // first frame can arrive and outlive the listener.
    Host::Broadcast<Host::TransmittedFrame>::Listener mListener{
        Host::TransmittedFrames(), [this](const auto& frame) { Receive(frame); }};
};

TEST_F(SetupDialog, ABurstOfChangesIsTransmittedOnceAsItEnds)
{
    SlowMonitor monitor;
    const Client::Clip clip = OpenCanon({.frameCount = 16});
    DialogUser user(clip, kCanonTitle);
    // The monitor now holds the first frame, so everything that changes from here on piles up
    // behind it.
    monitor.AwaitFrames(1);
    user.Press("Right Right Right Right Right Right Right Right Right Right");
    user.Type("exposureHotTextNumber", "2");
    // The exposure was typed last, so once its slider has moved the dialog has seen the whole
    // burst.
    user.AwaitValue("exposureSlider", 2);
    // Counted while the monitor is still blocked, so that the render for the second frame falls
    // after it.
    const int decodesBefore = mCanonDecoder.GetCounts().decodes;
    monitor.LetGo();
    Host::WaitUntilIdle();
    user.Press("Return");
    user.AwaitEnd();

    const auto frames = monitor.AwaitFrames(1);
    // Ten steps and a new exposure make eleven changes, but just one frame follows the first.
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(mCanonDecoder.GetCounts().decodes, decodesBefore + 1);
    const FrameFormat fullSize = clip.FormatOf({.format = {.pixelFormat = Pixels::kXRGB16}});
    EXPECT_EQ(frames[1].frame->Format(), fullSize);
    // It is frame 10 with the new exposure, so the latest state was sent and not the oldest one
    // waiting.
    EXPECT_TRUE(std::ranges::equal(frames[1].frame->Pixels(),
                                   Develop(fullSize, 10, *clip.SettingsAs<CanonRawSettings>())));
    EXPECT_EQ(frames[1].source.width, fullSize.width);
    // The time of frame 1 is the length of one frame.
    EXPECT_EQ(frames[1].source.ticksPerFrame, clip.TimeOf(1));
}

TEST_F(SetupDialog, TheNextDialogTransmitsThoughTheLastClosedWithAFrameQueued)
{
    SlowMonitor monitor;
    const Client::Clip clip = OpenProRes({});
    {
        DialogUser user(clip, kProResTitle);
        monitor.AwaitFrames(1);
        user.Press("Right");
        // The step to frame 1 has arrived while the monitor still holds frame 0, so another frame
        // is wanted as the dialog closes.
        user.AwaitValue("scrubSlider", 1);
        user.Press("Escape");
        // Let go after Escape is sent, so that closing has to deal with a transmission in
        // progress.
        monitor.LetGo();
        user.AwaitEnd();
    }
    // The first dialog may have sent one frame or two, so the second is measured against the count
    // it left behind.
    const size_t before = monitor.AwaitFrames(1).size();
    const DialogUser user(clip, kProResTitle);
    // ProRes frames go out as BGRA8, where the Canon test above gets XRGB16.
    EXPECT_EQ(monitor.AwaitFrames(before + 1).back().frame->Format().pixelFormat, Pixels::kBGRA8);
}

// Stops while one frame is being rendered and another is queued. Nothing outside can see when stopping has
// begun, so the first render lingers.
size_t FramesPushedWhenStopping(std::chrono::milliseconds linger)
{
    // Reaches the callback through its context pointer, since the callback captures nothing.
    struct Render {
        std::chrono::milliseconds linger;
        zebcore::threads::Gate begun{};
    } render{linger};
    const auto callback = [](void* context, const Tarquil::Dialog::PreviewRequest&) {
        auto& self = *static_cast<Render*>(context);
        self.begun.Open();
        std::this_thread::sleep_for(self.linger);
        return Importer::Frame::Create({2, 2, Pixels::kBGRA8}, {1, 1});
    };
    // Declared before the transmit object, so it still listens while that one is destroyed.
    const Recorder pushed(Host::TransmittedFrames());
    Tarquil::Dialog::PreviewTransmit transmit;
    transmit.StartPreviewTransmit({.render = callback, .context = &render}, [] {});
    transmit.Transmit(0, {});
    // Waits until the first render is running. Otherwise the second request could replace the
    // first instead of queueing behind it.
    render.begun.Wait(std::chrono::minutes(1));
    transmit.Transmit(1, {});
    // Has to begin within the linger. Had the first render ended earlier, the second frame could
    // go out too and the count would be 2.
    transmit.StopPreviewTransmit();
    return pushed.Events().size();
}

TEST_F(SetupDialog, AFrameThatIsStillQueuedAtTheEndIsNotTransmitted)
{
    using namespace std::chrono_literals;
    // PreviewTransmit is used directly here, without opening a clip, so the test sets the suites
    // itself.
    Importer::SetBasicSuite(Host::GetHostParams()->GetBasicSuite());
    Host::GetConfiguration().transmitOutputCount = 1;
    // A busy machine may need a second try.
    const std::chrono::milliseconds lingers[] = {10ms, 200ms, 5s};
    // One frame means that the render in progress was sent and the queued one dropped. The longer
    // waits are tried just when a shorter one fails.
    EXPECT_TRUE(
        std::ranges::any_of(lingers, [](auto linger) { return FramesPushedWhenStopping(linger) == 1; }));
}

// ---- The driver, which has no decoder

class SettingsCommand : public testing::Test {
protected:
    // Blocks until the driver exits, and takes whichever movie the test has put in mMovie.
    ProcessResult Run(const std::string& command) const
    {
        return RunProcess({DriverPath(), command, mMovie});
    }

    ScratchFolder mScratch;
    // Must follow mScratch, whose folder it writes into.
    std::filesystem::path mMovie = WriteMovie(mScratch / "clip.mov", MakeProResRawMovie());
};

TEST_F(SettingsCommand, PrintsWhatTheUserAccepted)
{
    // Comes before the driver starts, because Get puts the display's name in DISPLAY, where the
    // driver looks for it.
    const VirtualDisplay& display = VirtualDisplay::Get();
    // Run returns once the dialog is closed, so it needs another thread while this one presses the
    // keys.
    auto driver = std::async(std::launch::async, [&] { return Run("settings"); });
    display.Focus(display.AwaitWindow(kProResTitle));
    // Right raises the exposure by one step to 0.1, Down moves the colour space on, and Return
    // accepts.
    display.SendInput("key Tab Tab Right Tab Tab Down Return");

    const ProcessResult result = driver.get();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, R"({"format":"ProRes RAW","exposure":0.1,"colorSpace":2})"
                             "\n");
}

TEST_F(SettingsCommand, SaysThatACanonClipNeedsADecoder)
{
    // With a display at hand, the lack of a decoder is what makes the command fail.
    VirtualDisplay::Get();
    mMovie = WriteMovie(mScratch / "clip.crm", MakeCanonRawMovie());
    const ProcessResult result = Run("settings");
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.errors, HasSubstr("a .crm file and a decoder for it"));
}

TEST_F(SettingsCommand, FailsInOneLineWithoutADisplay)
{
    const ScopedVariable noDisplay("DISPLAY", std::nullopt);
    const ProcessResult result = Run("settings");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "tarquil-host: " + mMovie.string() + ": there is no display to open a window on (result 5)\n");
}

TEST_F(SettingsCommand, IsTheOnlyOneThatLoadsTheToolkit)
{
    const ScopedVariable noDisplay("DISPLAY", std::nullopt);
    // Makes the dynamic loader name each library it loads on the error stream, which is where the
    // test looks for the toolkit.
    const ScopedVariable loaderTrace("LD_DEBUG", "files");
    const auto loadsToolkit = testing::AnyOf(HasSubstr("libfltk"), HasSubstr("libX11"));
    // The command can't open a window here, but it gets far enough to load the toolkit. The info
    // command must not.
    EXPECT_THAT(Run("settings").errors, loadsToolkit);
    EXPECT_THAT(Run("info").errors, testing::Not(loadsToolkit));
}

} // namespace
