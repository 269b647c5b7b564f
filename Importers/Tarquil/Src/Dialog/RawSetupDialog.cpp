/*
 * Runs a source-settings dialog: it loads a layout, binds the controls and renders a new preview
 * when one changes. Derived dialogs supply their controls, defaults and report data through
 * virtual methods, while this class owns the scrub slider, preview view and transmit output.
 * Settings are shared as a view of the caller's bytes, so a handler writes first and UpdatePreview
 * then renders from the same memory. Run starts it, InitializeView must have set everything up
 * before the handlers can work, and OnOK or OnCancel ends it.
 */
#include "RawSetupDialog.h"

#include <zebappsupport/Analytics.h>
#include <zebcore/Config.h>
#include <zebcore/Strings.h>

#include <algorithm>
#include <charconv>

namespace Tarquil::Dialog {

namespace {

using namespace zebui::controls;
using zebappsupport::analytics::KwrEvent;

// The host's OK/cancel row at the end of every layout.
constexpr char kOKButton[] = "okButton";
constexpr char kCancelButton[] = "cancelButton";

// How the dialog says that it takes the keyboard focus itself.
constexpr int32_t kFocusReasonSetUp = 3;

// How the host files a control that the layout lacks or has of another kind.
constexpr int32_t kErrorLevel = 1;
constexpr int32_t kConversionErrorGroup = 105;
constexpr int32_t kConversionErrorCode = 21;

// As "%1.12lg" writes it, whatever the locale.
void AddAnalyticsNumber(KwrEvent& event, std::string name, std::optional<double> number)
{
    constexpr int kPrecision = 12;
    std::string text = KwrEvent::GetKwrDataNoneMagicValue();
    if (number) {
        std::array<char, 32> digits{};
        // The end passed is the last element, so a zero always remains to end the text; 12 digits
        // with sign and exponent fit well within the other 31. A float of 0.1 gives 0.10000000149.
        std::to_chars(digits.data(), &digits.back(), *number, std::chars_format::general, kPrecision);
        text = digits.data();
    }
    event.AddKwrData("zeb", std::move(name), std::move(text));
}

} // namespace

float ClampToMagnitude(double value, double limit)
{
    return static_cast<float>(std::clamp(value, -limit, limit));
}

void RawSetupDialog::ValuePair::SetValue(double value) const
{
    slider->SetValue(value);
    number->SetValue(value);
}

RawSetupDialog::RawSetupDialog(std::string layoutName, DialogDataExchange& exchange,
                               std::span<const uint8_t> settings, const DrawSupplier* supplier,
                               ParentNode* parent)
    : UI_CalaViewBase(zebcore::string::UTF8to16(layoutName), supplier, parent,
                      zebcalafactory::CalaVersionPreference::Default),
      mLayoutName(std::move(layoutName)),
      mExchange(exchange),
      mSettingsBytes(settings)
{}

RawSetupDialog::~RawSetupDialog()
{
    // Null if the setup never got as far as making the view. The view's parent shares ownership of
    // it, so the frame is released here and doesn't wait for the view's end.
    if (mPreviewView) mPreviewView->DisposeFrame();
    mTransmit.StopPreviewTransmit();
}

bool RawSetupDialog::Run()
{
    std::string stream;
    const bool hasScript = GetScriptStream(mLayoutName, stream);
    if (hasScript) ParseCalaScript(stream);
    return hasScript;
}

Windows::ModuleHandle RawSetupDialog::GetResourceModule() const
{
    // Any function of this module would do: its address tells which module holds the dialog's
    // code.
    return Windows::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&AddAnalyticsNumber));
}

// ---- Setting up

template <typename Control>
std::shared_ptr<Control> RawSetupDialog::FindControl(std::string_view identifier) const
{
    // The cast gives null both for a missing node and for one of another kind. Callers use the
    // result unchecked and rely on the throw.
    auto control = std::dynamic_pointer_cast<Control>(GetUINodePtr(identifier));
    if (!control)
        zebcore::config::ThrowError(
            kErrorLevel, "$$$/zebcore/utility/Error/InvalidTypeConversion=Invalid type conversion.",
            kConversionErrorGroup, kConversionErrorCode, true, {}, {}, {}, {});
    return control;
}

void RawSetupDialog::InitializeView()
{
    const auto image = FindControl<UI_StaticImage>("preview");
    BindScrubSlider();
    BindControls();
    BindButton("defaultButton", &RawSetupDialog::OnDefaultButton);
    BindButton(kCancelButton, &RawSetupDialog::OnCancel);
    BindButton(kOKButton, &RawSetupDialog::OnOK);
    mTransmit.StartPreviewTransmit(mExchange.source, [this] { UpdatePreview(); });

    // The layout's image only keeps the place for the preview.
    mPreviewView = std::make_shared<PreviewSubView>(image->UI_GetLocalRectF());
    image->UI_SetVisible(false);
    image->GetParent()->ChildPushBack(mPreviewView);

    UpdateControls();
    // Needs mScrubSlider and mPreviewView, and runs before the view is shown, so that it appears
    // with its first frame in place.
    UpdatePreview();
    mPreviewView->UI_SetEnabled(true);
    mPreviewView->UI_SetLocalRectF(image->UI_GetLocalRectF());
    mPreviewView->UI_SetVisible(true);
    mScrubSlider->UI_GainKeyboardFocus(kFocusReasonSetUp);
}

void RawSetupDialog::BindScrubSlider()
{
    mScrubSlider = FindControl<UI_Slider>("scrubSlider");
    // 250 frames give 0 to 249; with 0 or 1 frames the range is 0 to 0 and doesn't go below.
    mScrubSlider->SetValueRange(0, std::max(mExchange.source.frameCount, 1) - 1);
    mScrubSlider->SetLineSize(1);
    mScrubSlider->SetSnapToIntegralValues(true);
    mScrubSlider->NotifyWhenChangedInteractively([this] { UpdatePreview(); });
}

void RawSetupDialog::BindButton(std::string_view identifier, void (RawSetupDialog::*handler)())
{
    FindControl<UI_Button>(identifier)->NotifyWhenChanged([this, handler] { (this->*handler)(); });
}

RawSetupDialog::ValuePair RawSetupDialog::BindValuePair(const std::string& setting,
                                                        const std::function<double(double)>& handler)
{
    // The handler returns the value it stored, and that goes to the other control: 20000 kelvin in
    // one shows as 15000 in the other. The controls are captured by reference, since a shared
    // pointer in a control's own handler would keep that control alive.
    const auto bind = [&](UI_ValueControl& control, UI_ValueControl& other) {
        control.NotifyWhenChangedInteractively([this, handler, &control, &other] {
            other.SetValue(handler(control.GetValue()));
            UpdatePreview();
        });
    };
    // The name "exposure" finds exposureSlider and exposureHotTextNumber.
    ValuePair pair{FindControl<UI_Slider>(setting + "Slider"),
                   FindControl<UI_HotTextNumber>(setting + "HotTextNumber")};
    pair.slider->SetDrawTrackUseFullWidth(true);
    bind(*pair.slider, *pair.number);
    bind(*pair.number, *pair.slider);
    return pair;
}

std::shared_ptr<UI_Popup> RawSetupDialog::BindPopup(std::string_view identifier,
                                                    std::function<void(int32_t index)> handler)
{
    auto popup = FindControl<UI_Popup>(identifier);
    popup->NotifyWhenChanged([this, handler = std::move(handler), &control = *popup] {
        handler(control.GetSelectedIndex());
        UpdatePreview();
    });
    return popup;
}

// ---- While it is open

void RawSetupDialog::UpdatePreview()
{
    const auto frame = static_cast<int64_t>(mScrubSlider->GetValue());
    const PreviewSource& source = mExchange.source;
    // If this frame can't be rendered, the last one must not pass for it.
    mPreviewView->DisposeFrame();
    mPreviewView->SetQpix(
        source.Render({.frame = frame, .size = source.quarterSize, .settings = mSettingsBytes}));
    // Transmit copies the bytes, so later changes to the settings don't reach a frame that is
    // waiting.
    mTransmit.Transmit(frame, mSettingsBytes);
}

void RawSetupDialog::OnDefaultButton()
{
    RestoreDefaults();
    // Restoring changes just the settings; the controls have to be set from them.
    UpdateControls();
    UpdatePreview();
}

void RawSetupDialog::OnOK()
{
    // Stopped first, so that no task is still rendering from the source once the caller has
    // control again.
    mTransmit.StopPreviewTransmit();
    mExchange.cancelled = false;
    ReportAcceptedSettings();
    GetView()->Close();
}

void RawSetupDialog::OnCancel()
{
    mTransmit.StopPreviewTransmit();
    // The flag starts out true, so closing the dialog in some other way counts as cancelling as
    // well.
    mExchange.cancelled = true;
    GetView()->Close();
}

void RawSetupDialog::ReportAcceptedSettings() const
{
    const AcceptedSettings accepted = DescribeSettings();
    KwrEvent event{"ASSETMGMT", "Properties", "modify", "source-settings"};
    event.AddKwrData("zeb", "video_codec_four_cc", accepted.codec);
    event.AddKwrData("content", "extension", accepted.extension);
    // An empty name is reported as unknown, whereas a number that isn't there is reported as none.
    event.AddKwrData("zeb", "colorspace_name",
                     accepted.colorSpaceName.empty() ? KwrEvent::GetKwrDataUnknownMagicValue()
                                                     : accepted.colorSpaceName);
    AddAnalyticsNumber(event, "exposure", accepted.exposure);
    event.AddKwrData("zeb", "white_balance", KwrEvent::GetKwrDataNoneMagicValue());
    AddAnalyticsNumber(event, "tint", accepted.tint);
    event.AddKwrData("zeb", "color_version", KwrEvent::GetKwrDataNoneMagicValue());
    AddAnalyticsNumber(event, "color_temperature", accepted.colorTemperature);
    event.AddKwrData("zeb", "ui_path_to_access", "click:source-settings-dialog");
    zebappsupport::analytics::KwrUsageLogger::LogEvent(event);
}

} // namespace Tarquil::Dialog
