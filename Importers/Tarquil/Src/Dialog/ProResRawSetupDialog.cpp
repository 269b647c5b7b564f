/*
 * Edits the exposure and colour space of a ProRes RAW clip in place. The base class calls
 * BindControls and then UpdateControls while it sets up, and runs the handlers when a control
 * changes. These write straight into the exchange's record, which the preview reads as bytes.
 */
#include "ProResRawSetupDialog.h"

#include <Brasque/RawUtilities.h>

namespace Tarquil::Dialog {

bool ProResRawSetupDialog::RunModal(ProResRawSetupDialogDataExchange& exchange, const DrawSupplier* supplier,
                                    ParentNode* parent)
{
    return RunModalDialog<ProResRawSetupDialog>(exchange, supplier, parent);
}

ProResRawSetupDialog::ProResRawSetupDialog(ProResRawSetupDialogDataExchange& exchange,
                                           const DrawSupplier* supplier, ParentNode* parent)
    : RawSetupDialog("ProResRawSetup", exchange, exchange.SettingsBytes(), supplier, parent),
      mSettings(exchange.settings)
{}

void ProResRawSetupDialog::BindControls()
{
    mExposure = BindValuePair("exposure", [this](double stops) { return OnExposure(stops); });
    mColorSpacePopup = BindPopup("colorSpacePopup", [this](int32_t index) { OnColorSpacePopup(index); });
}

void ProResRawSetupDialog::UpdateControls()
{
    mExposure.SetValue(mSettings.exposure);
    // Codes start at 1 and pop-up places at 0; OnColorSpacePopup adds the 1 back.
    mColorSpacePopup->SetSelectedIndex(int64_t{mSettings.colorSpace} - 1);
}

// All clips are reported alike, whichever of the two codecs they have and whatever they are called.
RawSetupDialog::AcceptedSettings ProResRawSetupDialog::DescribeSettings() const
{
    // Tint and colour temperature keep the defaults of AcceptedSettings.
    return {.codec = "aprn",
            .extension = ".MOV",
            .colorSpaceName = Brasque::RawKwrUtility::FromProResRawColorSpaceToString(mSettings.colorSpace),
            .exposure = mSettings.exposure};
}

double ProResRawSetupDialog::OnExposure(double stops)
{
    constexpr double kExposureLimit = 10;
    // The result is the stored float, which goes to the paired control: 12 stops come back as 10.
    return mSettings.exposure = ClampToMagnitude(stops, kExposureLimit);
}

} // namespace Tarquil::Dialog
