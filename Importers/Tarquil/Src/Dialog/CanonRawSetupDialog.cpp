/*
 * Edits the settings of a Canon clip in place, through paired sliders and number fields and two
 * pop-ups. The base class calls BindControls while it sets up, then UpdateControls, and
 * UpdateControls again after the defaults are restored. Each value handler limits its input,
 * stores it and returns what was stored, and the base writes that to the paired control. The gamma
 * pop-up depends on the colour space, so it is refilled whenever that changes.
 */
#include "CanonRawSetupDialog.h"

#include "CanonGammas.h"

#include <Brasque/RawUtilities.h>

#include <algorithm>
#include <cmath>

namespace Tarquil::Dialog {

namespace {

constexpr double kLowestKelvin = 2000;
constexpr double kHighestKelvin = 15000;
constexpr double kTintLimit = 10;
constexpr double kCanonExposureLimit = 3;

} // namespace

bool CanonRawSetupDialog::RunModal(CanonRawSetupDialogDataExchange& exchange, const DrawSupplier* supplier,
                                   ParentNode* parent)
{
    return RunModalDialog<CanonRawSetupDialog>(exchange, supplier, parent);
}

// The byte view given to the base and mSettings refer to the same record, so a handler's change is
// in the next preview without any copying back. The exchange must outlive the dialog.
CanonRawSetupDialog::CanonRawSetupDialog(CanonRawSetupDialogDataExchange& exchange,
                                         const DrawSupplier* supplier, ParentNode* parent)
    : RawSetupDialog("CanonRawSetup", exchange, exchange.SettingsBytes(), supplier, parent),
      mSettings(exchange.settings)
{}

void CanonRawSetupDialog::BindControls()
{
    mColorTemperature =
        BindValuePair("colorTemperature", [this](double kelvin) { return OnColorTemperature(kelvin); });
    mTint = BindValuePair("tint", [this](double tint) { return OnTint(tint); });
    mExposure = BindValuePair("exposure", [this](double stops) { return OnExposure(stops); });
    mColorSpacePopup = BindPopup("colorSpacePopup", [this](int32_t index) { OnColorSpacePopup(index); });
    mGammaPopup = BindPopup("gammaPopup", [this](int32_t index) { OnGammaPopup(index); });

    // The layout can't tell how wide a pop-up must be whose items come later.
    zebui::RectF rect = mGammaPopup->UI_GetLocalRectF();
    rect.width = mColorSpacePopup->UI_GetLocalRectF().width;
    mGammaPopup->UI_SetLocalRectF(rect);
}

void CanonRawSetupDialog::UpdateControls()
{
    mColorTemperature.SetValue(mSettings.colorTemperature);
    mTint.SetValue(mSettings.tint);
    mExposure.SetValue(mSettings.exposure);
    // Codes start at 1 and pop-up places at 0. Widening first makes code 0 come out as -1 instead
    // of wrapping round.
    mColorSpacePopup->SetSelectedIndex(int64_t{mSettings.colorSpace} - 1);
    FillGammaPopup();
}

RawSetupDialog::AcceptedSettings CanonRawSetupDialog::DescribeSettings() const
{
    return {.codec = "CRAW",
            .extension = ".crm",
            .colorSpaceName =
                Brasque::RawKwrUtility::FromCanonRawColorSpaceToString(mSettings.colorSpace, mSettings.gamma),
            .exposure = mSettings.exposure,
            .tint = mSettings.tint,
            .colorTemperature = mSettings.colorTemperature};
}

double CanonRawSetupDialog::OnColorTemperature(double kelvin)
{
    // Limited before rounding: 1500 becomes 2000, and 5600.4 becomes 5600.
    mSettings.colorTemperature =
        static_cast<int32_t>(std::lround(std::clamp(kelvin, kLowestKelvin, kHighestKelvin)));
    return mSettings.colorTemperature;
}

double CanonRawSetupDialog::OnTint(double tint)
{
    return mSettings.tint = ClampToMagnitude(tint, kTintLimit);
}

double CanonRawSetupDialog::OnExposure(double stops)
{
    return mSettings.exposure = ClampToMagnitude(stops, kCanonExposureLimit);
}

void CanonRawSetupDialog::OnColorSpacePopup(int32_t index)
{
    mSettings.colorSpace = index + 1;
    // The new colour space must be stored first, because both calls pick their list by it. Going
    // from BT2020 with PQWithOOTF to BT709 finds place 2, which stores BT709.
    OnGammaPopup(FindNearestGamma(mSettings.colorSpace, CanonGamma{mSettings.gamma}));
    FillGammaPopup();
}

void CanonRawSetupDialog::OnGammaPopup(size_t index)
{
    const std::span allowed = GetAllowedGammas(mSettings.colorSpace);
    // A place of -1 turns into a huge size_t, so it takes the first gamma, like any other place
    // past the end.
    mSettings.gamma = static_cast<uint32_t>(allowed[index < allowed.size() ? index : 0]);
}

// A stored gamma that isn't offered stays in the settings until the user picks another.
void CanonRawSetupDialog::FillGammaPopup()
{
    mGammaPopup->DeleteAllItems();
    for (const CanonGamma gamma : GetAllowedGammas(mSettings.colorSpace))
        mGammaPopup->AddItem(GetGammaText(gamma));
    mGammaPopup->SetSelectedIndex(FindNearestGamma(mSettings.colorSpace, CanonGamma{mSettings.gamma}));
}

} // namespace Tarquil::Dialog
