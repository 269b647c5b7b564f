// The back end that puts nodes on the screen. It is a library of its own, loaded on first use, so that
// nothing pays for a toolkit and a window system until it opens a window.
#pragma once

#include <zebui/Nodes.h>

#include <mutex>

namespace Host {

// The buttons of a dialog's OK/cancel row, which Enter and Escape press.
inline constexpr char kOKButton[] = "okButton";
inline constexpr char kCancelButton[] = "cancelButton";

class TextMeasure {
public:
    virtual float WidthOf(const std::u16string& text) const = 0;

protected:
    ~TextMeasure() = default;
};

class Toolkit : public TextMeasure {
public:
    // Must have succeeded before anything else is asked.
    virtual bool OpenDisplay() = 0;
    virtual zebui::RectF GetScreenArea() const = 0;
    // Shows the dialog and handles events and main-thread calls until it closes. What these throw closes it
    // too, and is thrown on.
    virtual void RunModal(zebui::ui::UI_DialogView& dialog,
                          const zebui::scrivel::SupplierInterface& supplier) = 0;

protected:
    ~Toolkit() = default;
};

// The toolkit with its display open, for one thread at a time. Throws a HostError that says what is missing.
class ToolkitSession {
public:
    ToolkitSession();

    Toolkit& Get() const { return mToolkit; }
    // Over the middle of the parent, or else of the screen.
    void RunModal(zebui::ui::UI_DialogView& dialog, const zebui::scrivel::SupplierInterface& supplier,
                  const zebui::ui::UI_Node* parent) const;

private:
    std::scoped_lock<std::recursive_mutex> mLock;
    Toolkit& mToolkit;
};

// For the main thread. Null while no dialog is on the screen.
const zebui::ui::UI_DialogView* GetOpenDialog();

} // namespace Host

// What the back end's library exports.
extern "C" Host::Toolkit* GetHostToolkit();
