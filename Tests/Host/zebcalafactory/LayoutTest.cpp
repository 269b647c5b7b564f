/*
 * Parses dialog layouts, builds them into views and checks the result, both for layouts embedded
 * in the built module and for short scripts written here. ResourceOf fetches a script from the
 * module, Build turns it into a view tree, and Describe flattens that tree to text so that two
 * dialogs can be compared as strings. Faulty scripts are expected to throw from Build with a
 * message that locates or names the fault.
 */
#include "BuildFolder.h"
#include "DialogBuilder.h"

#include <Windows/ModuleResources.h>
#include <gmock/gmock.h>
#include <zebcore/Config.h>
#include <zebcore/Strings.h>
#include <zebui/Controls.h>

#include <dlfcn.h>

namespace {

using namespace zebui::controls;
using zebcore::string::UTF16to8;

// Every UTF-16 unit is 7 wide, so the layouts don't depend on the fonts installed.
class FixedPitch final : public Host::TextMeasure {
    float WidthOf(const std::u16string& text) const override { return 7.0F * text.size(); }
};

std::shared_ptr<zebui::ui::UI_DialogView> Build(std::string_view script)
{
    return Host::BuildDialog(Host::ParseLayout(script), FixedPitch());
}

std::optional<std::string_view> ResourceOf(const std::string& name)
{
    // The handle isn't closed, so the module stays loaded while callers use the returned view. The
    // address of an exported function serves to find the module that holds the resources.
    void* module = dlopen(Testing::ModulePath().c_str(), RTLD_LAZY);
    return Windows::FindResource(Windows::GetModuleHandleFromAddress(dlsym(module, "xImportEntry")), "CALA",
                                 name);
}

// Writes the node's type, identifier, text and rectangle, then values or popup items where it has
// them, then its children depth first. Equal texts therefore mean the same controls in the same
// order and places.
std::string Describe(const zebui::ui::UI_Node& node)
{
    std::ostringstream text;
    const auto [x, y, width, height] = node.UI_GetLocalRectF();
    text << typeid(node).name() << ' ' << node.GetIdentifier() << " '" << UTF16to8(node.GetText()) << "' "
         << x << ' ' << y << ' ' << width << ' ' << height;
    if (const auto* control = dynamic_cast<const UI_ValueControl*>(&node))
        text << ": " << control->GetValue() << " in " << control->GetMinimum() << ".."
             << control->GetMaximum() << " by " << control->GetLineSize() << " to " << control->GetDecimals();
    if (const auto* popup = dynamic_cast<const UI_Popup*>(&node))
        for (const std::u16string& item : popup->GetItems())
            text << ", " << UTF16to8(item);
    for (const auto& child : node.GetChildren())
        text << '\n' << Describe(*child);
    return text.str();
}

TEST(Layout, EachTwinInTheModuleMakesTheSameDialog)
{
    for (const std::string name : {"CANONRAWSETUP", "PRORESRAWSETUP"}) {
        const std::string_view plain = ResourceOf(name).value();
        const std::string_view twin = ResourceOf(name + ".MOREL").value();
        EXPECT_EQ(twin.find("zeb_"), std::string_view::npos);
        EXPECT_EQ(Describe(*Build(plain)), Describe(*Build(twin)));
    }
    // The start of an existing name isn't enough to find a resource.
    EXPECT_FALSE(ResourceOf("CANONRAW"));
}

TEST(Layout, ControlsLineUpWhateverTheirLabels)
{
    const auto dialog = Build(ResourceOf("CANONRAWSETUP").value());
    const auto rectOf = [&](const char* control) { return dialog->FindChild(control)->UI_GetLocalRectF(); };
    const auto rightOf = [&](const char* control) { return rectOf(control).x + rectOf(control).width; };

    // Left edges are compared with one slider and right edges with one number field, so a longer
    // label has to move the whole column or nothing.
    for (const char* control : {"tintSlider", "exposureSlider", "colorSpacePopup", "gammaPopup"})
        EXPECT_EQ(rectOf(control).x, rectOf("colorTemperatureSlider").x) << control;
    for (const char* control : {"defaultButton", "tintHotTextNumber", "colorSpacePopup", "cancelButton"})
        EXPECT_EQ(rightOf(control), rightOf("exposureHotTextNumber")) << control;
    EXPECT_LT(rightOf("cancelButton"), dialog->UI_GetLocalRectF().width);
}

TEST(Layout, AFaultIsReportedWithItsLine)
{
    // The rows are never closed, so the depth limit has to be reported before the missing braces
    // are.
    std::string nested = "dialog {";
    for (int depth = 0; depth < 1000; ++depth)
        nested += "row {";
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1: a word is missing"},
        {"// a comment\ndialog {\n  button\n}", "line 4: '{' is missing"},
        {"dialog {\n  button(label: \"OK);\n}", "line 2: a text without"},
        {"dialog {\n\n  knob; }", "line 3: 'knob' is not a control"},
        {"dialog { slider(length: 2x); }", "'2x' is not a number"},
        {"dialog { button(horizontal: middle); }", "not an alignment"},
        {"dialog { popup { button; } }", "only items"},
        {"dialog; dialog;", "after the end"},
        {"row;", "starts with its dialog"},
        {nested, "too deeply"}};
    for (const auto& fault : cases)
        EXPECT_THAT([&] { Build(fault.first); },
                    testing::ThrowsMessage<zebcore::config::HostError>(testing::HasSubstr(fault.second)));
}

} // namespace
