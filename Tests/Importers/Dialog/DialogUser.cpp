/*
 * Plays the user of a settings dialog: the selector blocks on a thread of its own while the test
 * sends mouse and keyboard input to the window. What the controls hold is read by Ask(), which
 * runs the question on the main thread and waits for the answer. Input takes effect some time
 * after it is sent, so the methods that depend on its result poll until the controls or the screen
 * show it.
 */
#include "DialogUser.h"

#include "Toolkit.h"

#include <zebcore/MainThread.h>
#include <zebui/Controls.h>

#include <algorithm>
#include <cmath>

namespace Testing {

using namespace zebui::controls;

// Members are initialized in the order of their declaration, so the selector is running before the
// window is awaited. The clip is captured by reference and must outlive this object.
DialogUser::DialogUser(const Client::Clip& clip, const std::string& title)
    : mSelector(std::async(std::launch::async, [&clip] { clip.ShowSettingsDialog(); })),
      mWindow(mDisplay.AwaitWindow(title))
{
    mDisplay.Focus(mWindow);
}

// The dialog is still open only when the test has failed.
DialogUser::~DialogUser()
{
    // After AwaitEnd() the future is no longer valid and may not be waited on, so that is checked
    // first. An open dialog has to be closed here because the destructor of a future from
    // std::async blocks until its task ends.
    if (mSelector.valid() && !HasEnded()) CloseWindow();
}

template <typename Control, typename Answer>
std::decay_t<Answer> DialogUser::Ask(const std::string& identifier, Answer (Control::*question)() const)
{
    // The task is shared and captures by value, so it can still run without touching a dead stack
    // frame if Ask() has given up waiting. An exception thrown inside reaches the caller through
    // get().
    const auto task = std::make_shared<std::packaged_task<std::decay_t<Answer>()>>([=] {
        const auto control = std::dynamic_pointer_cast<Control>(Host::GetOpenDialog()->FindChild(identifier));
        if (!control) throw std::runtime_error("there is no such control as " + identifier);
        return std::invoke(question, control);
    });
    auto answer = task->get_future();
    zebcore::threads::CallFromMainThread([task] { (*task)(); }, 0, true);
    if (answer.wait_for(std::chrono::minutes(1)) != std::future_status::ready)
        throw std::runtime_error("the dialog doesn't answer");
    return answer.get();
}

zebui::RectF DialogUser::RectOf(const std::string& control)
{
    return Ask(control, &zebui::ui::UI_Node::UI_GetLocalRectF);
}

std::vector<std::u16string> DialogUser::ItemsOf(const std::string& popup)
{
    return Ask(popup, &UI_Popup::GetItems);
}

int32_t DialogUser::SelectionOf(const std::string& popup)
{
    return Ask(popup, &UI_Popup::GetSelectedIndex);
}

std::string DialogUser::MoveTo(const std::string& control, double position)
{
    // The position is a share of the width: with x = 10 and a width of 200, 0.5 gives 110 and 1.2
    // gives 250, beyond the right edge.
    const auto [x, y, width, height] = RectOf(control);
    return "mousemove --window " + std::to_string(mWindow) + " " + std::to_string(int(x + width * position)) +
           " " + std::to_string(int(y + height / 2));
}

void DialogUser::Click(const std::string& control)
{
    mDisplay.SendInput(MoveTo(control) + " mousedown 1 mouseup 1");
}

void DialogUser::Drag(const std::string& slider, double position)
{
    mDisplay.SendInput(MoveTo(slider) + " mousedown 1 " + MoveTo(slider, position));
    // The button is released once the slider has followed, as an earlier release could end the
    // drag halfway. A position of 1.5 is awaited as 1, the slider's end.
    WaitUntil(slider + " follows the mouse", [&] {
        return std::abs(Ask(slider, &UI_Slider::GetPosition) - std::clamp(position, 0.0, 1.0)) < 0.05;
    });
    mDisplay.SendInput("mouseup 1");
}

void DialogUser::Type(const std::string& number, const std::string& text)
{
    // ctrl+a selects the old number so that the text replaces it, and -- keeps a negative number
    // from being read as an option.
    mDisplay.SendInput(MoveTo(number) + " mousedown 1 mouseup 1 key ctrl+a type -- " + text);
}

// The button stays down, since what letting go does to a menu depends on how long that took.
void DialogUser::Pick(const std::string& popup, const std::u16string& item)
{
    mDisplay.SendInput(MoveTo(popup) + " mousedown 1");
    mDisplay.AwaitWindow("");

    const auto items = ItemsOf(popup);
    const auto index = std::ranges::find(items, item) - items.begin();
    // Counted from the selected item: going from item 4 to item 1 gives -3, so Up is pressed three
    // times. Return confirms the choice before the button is let go.
    const auto steps = index - SelectionOf(popup);
    std::string keys;
    for (int step = 0; step < std::abs(steps); ++step)
        keys += steps > 0 ? "Down " : "Up ";
    Press(keys + "Return mouseup 1");
    WaitUntil(popup + " shows the item", [&] { return SelectionOf(popup) == index; });
}

void DialogUser::AwaitValue(const std::string& control, double value)
{
    WaitUntil(control + " is " + std::to_string(value),
              [&] { return std::abs(Ask(control, &UI_ValueControl::GetValue) - value) < 1e-6; });
}

void DialogUser::AwaitPreview(const std::vector<Host::RGBPixel>& pixels)
{
    // Read once before the polling starts, so the preview must not move while it is awaited.
    const zebui::RectF area = RectOf("preview");
    WaitUntil("the preview is right", [&] { return mDisplay.ReadPixels(mWindow, area) == pixels; });
}

void DialogUser::AwaitEnd()
{
    WaitUntil("the dialog closes", [&] { return HasEnded(); });
    // Rethrows what the selector threw and leaves the future invalid, so this may be called once.
    mSelector.get();
}

bool DialogUser::HasEnded() const
{
    return mSelector.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace Testing
