// The tree of things in a window. Nodes belong to the main thread.
#pragma once

#include <zebui/Scrivel.h>

#include <string>
#include <vector>

namespace zebui::ui {

class UI_Node;
using UI_NodePtr = std::shared_ptr<UI_Node>;

class UI_Node : public std::enable_shared_from_this<UI_Node> {
public:
    UI_Node() = default;
    virtual ~UI_Node();
    UI_Node(const UI_Node&) = delete;
    UI_Node& operator=(const UI_Node&) = delete;

    // Whether the host must destroy the node on its main thread; by default it needn't. This host lets go of
    // every node on the thread that ran its dialog, which is its main thread, so it never has to ask.
    virtual bool DestructOnMainThread() const;

    const std::string& GetIdentifier() const { return mIdentifier; }
    void SetIdentifier(std::string identifier) { mIdentifier = std::move(identifier); }
    // A title, a label or a button's face.
    const std::u16string& GetText() const { return mText; }
    void SetText(std::u16string text);

    // Within its parent; for a window, on the screen.
    const RectF& UI_GetLocalRectF() const { return mRect; }
    void UI_SetLocalRectF(const RectF& rect);
    bool UI_IsVisible() const { return mIsVisible; }
    void UI_SetVisible(bool isVisible);
    bool UI_IsEnabled() const { return mIsEnabled; }
    void UI_SetEnabled(bool isEnabled);
    // The reason tells the host how the focus came; a dialog that sets it up itself gives 3.
    void UI_GainKeyboardFocus(int32_t reason);

    // Has the node shown afresh, as every change to it does.
    void UI_Invalidate() { mIsInvalid = true; }

    UI_Node* GetParent() const { return mParent; }
    const std::vector<UI_NodePtr>& GetChildren() const { return mChildren; }
    void ChildPushBack(UI_NodePtr child);
    // Null when no child has that identifier.
    UI_NodePtr FindChild(std::string_view identifier) const;

    // For the window that shows the node: each answers true once for any number of requests.
    bool TakeInvalidation();
    bool TakeFocusRequest();

private:
    std::string mIdentifier;
    std::u16string mText;
    RectF mRect;
    bool mIsVisible = true;
    bool mIsEnabled = true;
    bool mIsInvalid = true;
    bool mWantsFocus = false;
    UI_Node* mParent = nullptr;
    std::vector<UI_NodePtr> mChildren;
};

// A node that paints itself. The host asks UI_WantsDraw just before each UI_Draw, and draws only on true.
class UI_SubView : public UI_Node {
public:
    virtual bool UI_WantsDraw() const;
    virtual void UI_Draw(const scrivel::DrawContext& context) const = 0;
};

class UI_DialogView : public UI_Node {
public:
    // Ends the modal loop as soon as the current event has been handled.
    void Close() { mIsClosed = true; }
    bool IsClosed() const { return mIsClosed; }

private:
    bool mIsClosed = false;
};

class UI_NodeManager {
public:
    // The manager of the process. This host has one from the start, so that it needn't make one.
    static const UI_NodeManager& Get(bool createIfMissing);

    virtual const scrivel::SupplierInterface* GetDefaultDrawSupplier() const = 0;

protected:
    ~UI_NodeManager() = default;
};

} // namespace zebui::ui
