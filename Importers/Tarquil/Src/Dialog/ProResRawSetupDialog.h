// The source settings of a ProRes RAW clip.
#pragma once

#include "RawSetupDialog.h"

namespace Tarquil::Dialog {

class ProResRawSetupDialog final : public RawSetupDialog {
public:
    // True when the dialog ran; the record says whether it was cancelled.
    static bool RunModal(ProResRawSetupDialogDataExchange& exchange, const DrawSupplier* supplier,
                         ParentNode* parent);

private:
    friend RawSetupDialog;

    ProResRawSetupDialog(ProResRawSetupDialogDataExchange& exchange, const DrawSupplier* supplier,
                         ParentNode* parent);

    void BindControls() override;
    void UpdateControls() override;
    void RestoreDefaults() override { mSettings = {}; }
    AcceptedSettings DescribeSettings() const override;

    double OnExposure(double stops);
    void OnColorSpacePopup(int32_t index) { mSettings.colorSpace = index + 1; }

    ProResRawSettings& mSettings;
    ValuePair mExposure;
    std::shared_ptr<Popup> mColorSpacePopup;
};

} // namespace Tarquil::Dialog
