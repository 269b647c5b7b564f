// An X server without a screen, and the mouse, keyboard and eyes of someone who sits at it.
#pragma once

#include "PixelSurface.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

struct _XDisplay;

namespace Testing {

// Throws when the condition still doesn't hold after far longer than a loaded machine needs.
void WaitUntil(const std::string& what, const std::function<bool()>& condition);

class VirtualDisplay {
public:
    using WindowID = unsigned long;

    // Started on first use, and named in DISPLAY from then on. A toolkit can't move, so there is one a
    // process.
    static VirtualDisplay& Get();

    // A menu has no title.
    WindowID AwaitWindow(const std::string& title) const;
    // These two do what a window manager would.
    void Focus(WindowID window) const;
    void AskToClose(WindowID window) const;

    // Top-down.
    std::vector<Host::RGBPixel> ReadPixels(WindowID window, const zebui::RectF& area) const;
    // Runs xdotool with these blank-separated words.
    void SendInput(const std::string& commands) const;

private:
    VirtualDisplay();
    ~VirtualDisplay();

    std::optional<WindowID> FindWindow(const std::string& title) const;

    pid_t mServer = 0;
    _XDisplay* mDisplay = nullptr;
};

} // namespace Testing
