// The base of a dialog whose look is a layout resource of its module. The derived class supplies the
// behaviour.
#pragma once

#include <Windows/ModuleResources.h>
#include <zebcore/RefCounted.h>
#include <zebui/Nodes.h>

namespace zebcalafactory {

// A layout comes in two vocabularies, as the resources "NAME" and "NAME.MOREL" of the type "CALA".
enum class CalaVersionPreference : int32_t { Default = 0, PropertyModel = 1 };

// It is reference counted: the factory holds the dialog while it runs it, and may hold it for longer.
class UI_CalaViewBase : public virtual zebcore::utility::RefCountedObjectWithWeakPtr {
public:
    UI_CalaViewBase(const UI_CalaViewBase&) = delete;
    UI_CalaViewBase& operator=(const UI_CalaViewBase&) = delete;

protected:
    // Without a parent, the dialog opens in the middle of the screen.
    UI_CalaViewBase(const std::u16string& layoutName, const zebui::scrivel::SupplierInterface* supplier,
                    zebui::ui::UI_Node* parent, CalaVersionPreference preference);
    ~UI_CalaViewBase() override = default;

    // Appends the text of the named layout to the stream; false when the module lacks it.
    bool GetScriptStream(std::string_view layoutName, std::string& stream) const;
    // Builds the view, calls InitializeView, and runs the dialog until it closes; the calling thread is the
    // main thread meanwhile. Throws for a faulty layout, when there is no display, and whatever a handler
    // throws.
    void ParseCalaScript(const std::string& stream);

    // Both are null before the view is built, and the second also for an identifier that the layout lacks.
    const std::shared_ptr<zebui::ui::UI_DialogView>& GetView() const { return mView; }
    zebui::ui::UI_NodePtr GetUINodePtr(std::string_view identifier) const;

private:
    virtual void InitializeView() = 0;
    virtual Windows::ModuleHandle GetResourceModule() const = 0;

    const zebui::scrivel::SupplierInterface* mSupplier;
    zebui::ui::UI_Node* mParent;
    CalaVersionPreference mPreference;
    std::shared_ptr<zebui::ui::UI_DialogView> mView;
};

} // namespace zebcalafactory
