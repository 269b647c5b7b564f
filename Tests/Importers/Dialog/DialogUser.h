// Opens a clip's source settings through the selector, on a thread of its own, and works the dialog with the
// mouse and the keyboard. It asks the host only where controls are and what they hold.
#pragma once

#include "Clip.h"
#include "VirtualDisplay.h"

#include <future>

namespace Testing {

inline const std::string kCanonTitle = "Canon Cinema RAW Light Source Settings";
inline const std::string kProResTitle = "ProRes RAW Source Settings";

class DialogUser {
public:
    DialogUser(const Client::Clip& clip, const std::string& title);
    ~DialogUser();

    void Click(const std::string& control);
    // From the slider's middle to that share of its length, which may lie beyond its ends.
    void Drag(const std::string& slider, double position);
    void Type(const std::string& number, const std::string& text);
    void Pick(const std::string& popup, const std::u16string& item);
    void Press(const std::string& keys) { mDisplay.SendInput("key " + keys); }
    void CloseWindow() { mDisplay.AskToClose(mWindow); }

    zebui::RectF RectOf(const std::string& control);
    std::vector<std::u16string> ItemsOf(const std::string& popup);
    int32_t SelectionOf(const std::string& popup);

    void AwaitValue(const std::string& control, double value);
    // Until the screen shows exactly these pixels there.
    void AwaitPreview(const std::vector<Host::RGBPixel>& pixels);
    // Throws what the selector has.
    void AwaitEnd();

private:
    template <typename Control, typename Answer>
    std::decay_t<Answer> Ask(const std::string& identifier, Answer (Control::*question)() const);
    std::string MoveTo(const std::string& control, double position = 0.5);
    bool HasEnded() const;

    VirtualDisplay& mDisplay = VirtualDisplay::Get();
    std::future<void> mSelector;
    VirtualDisplay::WindowID mWindow;
};

} // namespace Testing
