/*
 * Keeps a tree of nodes and their state. Requests for redrawing and for the focus are picked up
 * through the two Take methods, which clear a flag as they read it, so that a request is answered
 * once.
 */
#include "HostConfiguration.h"

#include <zebui/Nodes.h>

#include <algorithm>
#include <utility>

namespace zebui::ui {

UI_Node::~UI_Node()
{
    // A child may be held elsewhere too and outlive its parent, so its plain back pointer mustn't
    // be left dangling.
    for (const UI_NodePtr& child : mChildren)
        child->mParent = nullptr;
}

void UI_Node::SetText(std::u16string text)
{
    mText = std::move(text);
    UI_Invalidate();
}

void UI_Node::UI_SetLocalRectF(const RectF& rect)
{
    mRect = rect;
    UI_Invalidate();
}

void UI_Node::UI_SetVisible(bool isVisible)
{
    mIsVisible = isVisible;
    UI_Invalidate();
}

void UI_Node::UI_SetEnabled(bool isEnabled)
{
    mIsEnabled = isEnabled;
    UI_Invalidate();
}

bool UI_Node::DestructOnMainThread() const
{
    return false;
}

void UI_Node::UI_GainKeyboardFocus(int32_t /*reason*/)
{
    mWantsFocus = true;
}

// Strict: a sub-view that doesn't say it wants drawing isn't drawn, as a real host's default may have it.
bool UI_SubView::UI_WantsDraw() const
{
    return !Host::GetConfiguration().Strict();
}

void UI_Node::ChildPushBack(UI_NodePtr child)
{
    child->mParent = this;
    mChildren.push_back(std::move(child));
}

UI_NodePtr UI_Node::FindChild(std::string_view identifier) const
{
    // Looks at direct children only; the first of equal identifiers wins, and no match gives null.
    const auto found = std::ranges::find(mChildren, identifier, &UI_Node::mIdentifier);
    return found == mChildren.end() ? nullptr : *found;
}

bool UI_Node::TakeInvalidation()
{
    return std::exchange(mIsInvalid, false);
}

bool UI_Node::TakeFocusRequest()
{
    return std::exchange(mWantsFocus, false);
}

} // namespace zebui::ui
