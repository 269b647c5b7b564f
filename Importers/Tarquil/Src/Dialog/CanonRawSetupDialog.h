// The source settings of a Canon Cinema RAW Light clip.
#pragma once

#include "RawSetupDialog.h"

namespace Tarquil::Dialog {

class CanonRawSetupDialog final : public RawSetupDialog {
public:
    // True when the dialog ran; the record says whether it was cancelled.
    static bool RunModal(CanonRawSetupDialogDataExchange& exchange, const DrawSupplier* supplier,
                         ParentNode* parent);

private:
    friend RawSetupDialog;

    CanonRawSetupDialog(CanonRawSetupDialogDataExchange& exchange, const DrawSupplier* supplier,
                        ParentNode* parent);

    void BindControls() override;
    void UpdateControls() override;
    void RestoreDefaults() override { mSettings = mSettings.AsShot(); }
    AcceptedSettings DescribeSettings() const override;

    double OnColorTemperature(double kelvin);
    double OnTint(double tint);
    double OnExposure(double stops);
    void OnColorSpacePopup(int32_t index);
    void OnGammaPopup(size_t index);
    void FillGammaPopup();

    CanonRawSettings& mSettings;
    ValuePair mColorTemperature;
    ValuePair mTint;
    ValuePair mExposure;
    std::shared_ptr<Popup> mColorSpacePopup;
    std::shared_ptr<Popup> mGammaPopup;
};

} // namespace Tarquil::Dialog
