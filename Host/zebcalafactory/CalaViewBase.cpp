#include "DialogBuilder.h"

#include <zebcalafactory/CalaViewBase.h>
#include <zebcore/Config.h>
#include <zebcore/Strings.h>

#include <boost/algorithm/string/case_conv.hpp>

namespace zebcalafactory {

UI_CalaViewBase::UI_CalaViewBase(std::u16string layoutName, const zebui::scrivel::SupplierInterface* supplier,
                                 zebui::ui::UI_Node* parent, CalaVersionPreference preference)
    : mLayoutName(std::move(layoutName)), mSupplier(supplier), mParent(parent), mPreference(preference)
{}

std::optional<std::string_view> UI_CalaViewBase::GetScriptStream() const
{
    std::string name = boost::to_upper_copy(zebcore::string::UTF16to8(mLayoutName), std::locale::classic());
    if (mPreference == CalaVersionPreference::PropertyModel) name += ".MOREL";
    return Windows::FindResource(GetResourceModule(), "CALA", name);
}

void UI_CalaViewBase::ParseCalaScript(std::string_view script)
{
    if (!mSupplier) zebcore::config::DoThrowNullPtrException("zebui::scrivel::SupplierInterface");
    const Host::LayoutElement layout = Host::ParseLayout(script);

    const Host::ToolkitSession toolkit;
    mView = Host::BuildDialog(layout, toolkit.Get());
    InitializeView();
    toolkit.RunModal(*mView, *mSupplier, mParent);
}

zebui::ui::UI_NodePtr UI_CalaViewBase::GetUINodePtr(std::string_view identifier) const
{
    return mView ? mView->FindChild(identifier) : nullptr;
}

} // namespace zebcalafactory
