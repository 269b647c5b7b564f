// The toolkit on FLTK and X11.
#include "MainThreadCalls.h"
#include "NodeWidgets.h"
#include "Theme.h"
#include "Toolkit.h"

#include <zebcore/Strings.h>
#include <zebui/Controls.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cmath>

namespace Host {

namespace {

using zebui::scrivel::SupplierInterface;
using zebui::ui::UI_DialogView;

// One modal window for one dialog. The dialog decides when it is over: the window's handlers only
// press its buttons or close it, and Run notices that.
class DialogWindow final : public Fl_Double_Window, WidgetContext {
public:
    DialogWindow(UI_DialogView& dialog, const SupplierInterface& supplier)
        : Fl_Double_Window(0, 0, 1, 1), mDialog(dialog), mSupplier(supplier)
    {
        // An FLTK group collects every widget made after it until it is ended. Refresh adds the
        // widgets itself.
        end();
        const auto [left, top, width, height] = dialog.UI_GetLocalRectF();
        resize(std::lround(left), std::lround(top), std::lround(width), std::lround(height));
        copy_label(zebcore::string::UTF16to8(dialog.GetText()).c_str());
        xclass("Tarquil");
        set_modal();
        // FLTK's own callback would only hide the window and leave the loop in Run waiting for the
        // dialog to close.
        callback([](Fl_Widget* window, void*) { static_cast<DialogWindow*>(window)->mDialog.Close(); });

        const auto runCalls = [](int, void* window) {
            static_cast<DialogWindow*>(window)->Perform(RunMainThreadCalls);
        };
        // Watching the descriptor lets Fl::wait wake for calls meant for the main thread. It is
        // registered with this window's address, so the destructor has to remove it.
        Fl::add_fd(MainThreadCallSignal(), FL_READ, runCalls, this);
    }

    ~DialogWindow() override
    {
        Fl::remove_fd(MainThreadCallSignal());
        hide();
        // Run's loop is over by now, so what hiding the window asked of X is sent here.
        Fl::flush();
    }

    void Run()
    {
        Refresh();
        show();
        while (!mDialog.IsClosed()) {
            Fl::wait();
            // Any event may have changed any node, so all widgets are brought up to date after
            // each wait.
            Refresh();
        }
        // What Perform caught inside an FLTK callback is thrown again here, where no FLTK code is
        // left on the stack.
        if (mFailure) std::rethrow_exception(mFailure);
    }

private:
    // Events that were already on their way when the dialog closed must not change it any more.
    void Perform(const std::function<void()>& action) override
    try {
        if (!mDialog.IsClosed()) action();
    } catch (...) {
        mFailure = std::current_exception();
        // Closing ends the loop in Run, which then reports the failure, and keeps later actions
        // from running.
        mDialog.Close();
    }

    const SupplierInterface& Supplier() const override { return mSupplier; }

    void Refresh()
    {
        const auto& nodes = mDialog.GetChildren();
        // Widget and child share an index, so children may be appended while the dialog is open:
        // with 3 widgets and 5 children, those at 3 and 4 get theirs. Removing or reordering
        // children would break the pairing.
        while (mWidgets.size() < nodes.size()) {
            mWidgets.push_back(MakeNodeWidget(*nodes[mWidgets.size()], *this));
            add(mWidgets.back()->Widget());
        }
        for (const auto& widget : mWidgets)
            widget->Refresh();
    }

    // A key comes here when the control with the focus has no use for it.
    int handle(int event) override
    {
        const bool isKey = event == FL_KEYBOARD || event == FL_SHORTCUT;
        if (isKey && IsEnterKey()) return Press(kOKButton);
        if (isKey && Fl::event_key() == FL_Escape) return Press(kCancelButton);
        return Fl_Double_Window::handle(event);
    }

    bool Press(std::string_view identifier)
    {
        const auto button =
            std::dynamic_pointer_cast<zebui::controls::UI_Button>(mDialog.FindChild(identifier));
        if (button) Perform([&] { button->UserPresses(); });
        return button != nullptr;
    }

    UI_DialogView& mDialog;
    const SupplierInterface& mSupplier;
    // The window's base class would delete the children it still has, but these members are
    // destroyed before it, and each widget takes itself out of its parent as it goes.
    std::vector<std::unique_ptr<NodeWidget>> mWidgets; // one for each child of the dialog
    std::exception_ptr mFailure;
};

class FltkToolkit final : public Toolkit {
    bool OpenDisplay() override
    {
        // With a display already open, the theme has no need to be installed again.
        if (fl_display) return true;
        // FLTK ends the process when it finds no display, so look for one first.
        const std::unique_ptr<Display, decltype(&XCloseDisplay)> probe(XOpenDisplay(nullptr), XCloseDisplay);
        if (!probe) return false;
        fl_open_display();
        Theme::Install();
        return true;
    }

    float WidthOf(const std::u16string& text) const override
    {
        // fl_width measures in the current font, so this must be the one that the widgets draw
        // their text with.
        fl_font(Theme::kFont, Theme::kFontSize);
        return static_cast<float>(fl_width(zebcore::string::UTF16to8(text).c_str()));
    }

    zebui::RectF GetScreenArea() const override
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        Fl::screen_work_area(x, y, width, height);
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                static_cast<float>(height)};
    }

    void RunModal(UI_DialogView& dialog, const SupplierInterface& supplier) override
    {
        DialogWindow(dialog, supplier).Run();
    }
};

} // namespace

} // namespace Host

Host::Toolkit* GetHostToolkit()
{
    static Host::FltkToolkit toolkit;
    return &toolkit;
}
