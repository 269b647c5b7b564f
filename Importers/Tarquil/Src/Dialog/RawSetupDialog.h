// What the two source-settings dialogs have in common: the preview with its scrub slider, the transmit
// output, the buttons, and the report of what the user accepted.
#pragma once

#include "DialogDataExchange.h"
#include "PreviewSubView.h"
#include "PreviewTransmit.h"

#include <zebcalafactory/CalaViewBase.h>
#include <zebui/Controls.h>

namespace Tarquil::Dialog {

using DrawSupplier = zebui::scrivel::SupplierInterface;
using ParentNode = zebui::ui::UI_Node;

class RawSetupDialog : public zebcalafactory::UI_CalaViewBase {
protected:
    using Popup = zebui::controls::UI_Popup;

    // A slider and an editable number that show one setting.
    struct ValuePair {
        std::shared_ptr<zebui::controls::UI_Slider> slider;
        std::shared_ptr<zebui::controls::UI_HotTextNumber> number;

        void SetValue(double value) const;
    };

    // What a format doesn't have is left out.
    struct AcceptedSettings {
        std::string codec;
        std::string extension;
        std::string colorSpaceName; // empty when unknown
        float exposure = 0;
        std::optional<float> tint{};
        std::optional<int32_t> colorTemperature{};
    };

    // The settings are those inside the record, as the derived class edits them.
    RawSetupDialog(std::string layoutName, DialogDataExchange& exchange, std::span<const uint8_t> settings,
                   const DrawSupplier* supplier, ParentNode* parent);
    // The preview's frame goes with the dialog.
    ~RawSetupDialog() override;

    // Runs a dialog that is made on the heap: the factory keeps a reference of its own, and the last one
    // to let go deletes it. Returns when the dialog has closed; false, with nothing shown, when the module
    // lacks the layout.
    template <typename Dialog, typename... Arguments>
    static bool RunModalDialog(Arguments&... arguments)
    {
        const zebcore::utility::RefPtr<Dialog> dialog(new Dialog(arguments...));
        return dialog->Run();
    }

    // After a handler, the preview is brought up to date. That of a pair gets the new value and answers what
    // it has stored, which the other control then shows.
    ValuePair BindValuePair(const std::string& setting, const std::function<double(double)>& handler);
    std::shared_ptr<Popup> BindPopup(std::string_view identifier, std::function<void(int32_t index)> handler);

private:
    virtual void BindControls() = 0;
    virtual void UpdateControls() = 0;
    virtual void RestoreDefaults() = 0;
    virtual AcceptedSettings DescribeSettings() const = 0;

    void InitializeView() final;
    Windows::ModuleHandle GetResourceModule() const final;

    template <typename Control>
    std::shared_ptr<Control> FindControl(std::string_view identifier) const;
    void BindScrubSlider();
    void BindButton(std::string_view identifier, void (RawSetupDialog::*handler)());

    bool Run();
    void UpdatePreview();
    void OnDefaultButton();
    void OnOK();
    void OnCancel();
    void ReportAcceptedSettings() const;

    std::string mLayoutName;
    DialogDataExchange& mExchange;
    std::span<const uint8_t> mSettingsBytes;
    std::shared_ptr<zebui::controls::UI_Slider> mScrubSlider;
    std::shared_ptr<PreviewSubView> mPreviewView;
    PreviewTransmit mTransmit;
};

// For settings that reach as far below zero as above.
float ClampToMagnitude(double value, double limit);

} // namespace Tarquil::Dialog
