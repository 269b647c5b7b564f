#include "DialogBuilder.h"

#include <zebcalafactory/CalaViewBase.h>
#include <zebcore/Config.h>
#include <zebcore/Strings.h>

#include <boost/algorithm/string/case_conv.hpp>

namespace zebcalafactory {

// The layout is found by the name that GetScriptStream is given.
UI_CalaViewBase::UI_CalaViewBase(const std::u16string& /*layoutName*/,
                                 const zebui::scrivel::SupplierInterface* supplier,
                                 zebui::ui::UI_Node* parent, CalaVersionPreference preference)
    : mSupplier(supplier), mParent(parent), mPreference(preference)
{}

bool UI_CalaViewBase::GetScriptStream(std::string_view layoutName, std::string& stream) const
{
    std::string name = boost::to_upper_copy(std::string(layoutName), std::locale::classic());
    if (mPreference == CalaVersionPreference::PropertyModel) name += ".MOREL";
    const std::optional<std::string_view> script = Windows::FindResource(GetResourceModule(), "CALA", name);
    if (script) stream += *script;
    return script.has_value();
}

void UI_CalaViewBase::ParseCalaScript(const std::string& stream)
{
    if (!mSupplier) zebcore::config::DoThrowNullPtrException("zebui::scrivel::SupplierInterface");
    const Host::LayoutElement layout = Host::ParseLayout(stream);

    // The factory's own reference, which it lets go of only once the dialog's view is gone.
    const zebcore::utility::RefPtr<const RefCountedObjectWithWeakPtr> held(this);
    const Host::ToolkitSession toolkit;
    mView = Host::BuildDialog(layout, toolkit.Get());
    const struct ViewRelease {
        std::shared_ptr<zebui::ui::UI_DialogView>& view;
        ~ViewRelease() { view.reset(); }
    } release{mView};
    InitializeView();
    toolkit.RunModal(*mView, *mSupplier, mParent);
}

zebui::ui::UI_NodePtr UI_CalaViewBase::GetUINodePtr(std::string_view identifier) const
{
    return mView ? mView->FindChild(identifier) : nullptr;
}

} // namespace zebcalafactory
