/*
 * Runs an Xvfb server as a child process and acts as window manager, user and viewer on it. The
 * constructor starts the server, learns its display number through a pipe, connects, and publishes
 * the name in DISPLAY. Windows are found by title among the children of the root, then focused,
 * read or asked to close over that connection. Keyboard and mouse input goes through xdotool, a
 * separate client, so requests made here are synchronised before they return.
 */
#include "VirtualDisplay.h"

#include "Process.h"

#include <boost/algorithm/string/split.hpp>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <span>
#include <thread>

// Last, because of their macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Testing {

namespace {

// The server picks a free display and writes its number once it takes connections. It dies with the test.
pid_t StartServer(int numberPipe)
{
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t server = fork();
    if (server == 0) {
        // Otherwise a test that crashes would leave its server running.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server is told to write its number to descriptor 1, so the pipe takes the place of
        // standard output. The copy made by dup2 stays open across exec, unlike the original.
        dup2(numberPipe, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               "-noreset", "-extension", "GLX", "-r", nullptr);
        // Reached when Xvfb can't be run. The pipe then closes without a number.
        _exit(EXIT_FAILURE);
    }
    close(nowhere);
    // While the parent held this end open, ReadLine would never see the end of the pipe if the
    // server failed to start.
    close(numberPipe);
    return server;
}

// Ends at a newline, at the end of the file or on an error, and closes the descriptor it was
// given.
std::string ReadLine(int file)
{
    std::string line;
    for (char character = 0; read(file, &character, 1) == 1 && character != '\n';)
        line += character;
    close(file);
    return line;
}

template <typename T>
using XOwned = std::unique_ptr<T, decltype(&XFree)>;

} // namespace

void WaitUntil(const std::string& what, const std::function<bool()>& condition)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + minutes(1);
    // The condition is tried before the clock is, so one that already holds costs no wait.
    while (!condition()) {
        if (steady_clock::now() > deadline) throw std::runtime_error("gave up waiting until " + what);
        std::this_thread::sleep_for(milliseconds(5));
    }
}

VirtualDisplay& VirtualDisplay::Get()
{
    static VirtualDisplay display;
    return display;
}

VirtualDisplay::VirtualDisplay()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("can't make a pipe");
    mServer = StartServer(ends[1]);
    // If the server died, the line is empty, the name is a bare colon and the connection below
    // fails.
    const std::string name = ":" + ReadLine(ends[0]);
    mDisplay = XOpenDisplay(name.c_str());
    if (!mDisplay) throw std::runtime_error("Xvfb didn't start");
    setenv("DISPLAY", name.c_str(), 1);
    // A window may be gone by the time it is asked about.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

VirtualDisplay::~VirtualDisplay()
{
    // Closed while the server still runs, because Xlib ends the process when it finds its
    // connection broken.
    XCloseDisplay(mDisplay);
    kill(mServer, SIGTERM);
    // Collects the child, so that it doesn't stay behind as a zombie.
    waitpid(mServer, nullptr, 0);
}

std::optional<VirtualDisplay::WindowID> VirtualDisplay::FindWindow(const std::string& title) const
{
    Window unused = 0;
    Window* windows = nullptr;
    unsigned count = 0;
    XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &unused, &unused, &windows, &count);
    const XOwned<Window> list(windows, XFree);
    for (const Window window : std::span(windows, count)) {
        XWindowAttributes attributes{};
        // Passes over windows that have vanished since the query or aren't mapped yet, so a window
        // that is found can be focused and read.
        if (!XGetWindowAttributes(mDisplay, window, &attributes) || attributes.map_state != IsViewable)
            continue;
        char* text = nullptr;
        XFetchName(mDisplay, window, &text);
        const XOwned<char> name(text, XFree);
        // A window without a name counts as an empty title, which is how a menu is found.
        if (title == (text ? text : "")) return window;
    }
    return std::nullopt;
}

VirtualDisplay::WindowID VirtualDisplay::AwaitWindow(const std::string& title) const
{
    std::optional<WindowID> window;
    WaitUntil("the window '" + title + "' opens", [&] { return (window = FindWindow(title)).has_value(); });
    return *window;
}

void VirtualDisplay::Focus(WindowID window) const
{
    // No window manager runs on this server, so nothing else would give a new window the keyboard.
    XSetInputFocus(mDisplay, window, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the request. Keys sent by xdotool come over another
    // connection and could otherwise overtake it.
    XSync(mDisplay, False);
}

void VirtualDisplay::AskToClose(WindowID window) const
{
    XEvent event{.xclient = {.type = ClientMessage,
                             .window = window,
                             .message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False),
                             .format = 32}};
    // This is the message a window manager sends for the close button; the program itself decides
    // what to do about it.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    XSendEvent(mDisplay, window, False, NoEventMask, &event);
    XSync(mDisplay, False);
}

std::vector<Host::RGBPixel> VirtualDisplay::ReadPixels(WindowID window, const zebui::RectF& area) const
{
    XImage* image = XGetImage(mDisplay, window, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("can't read the window");
    std::vector<Host::RGBPixel> pixels(image->width * image->height);
    // Relies on the 24-bit screen that StartServer asks for, whose pixels take four bytes, blue
    // first, with no padding between rows.
    const auto* bgrx = reinterpret_cast<const uint8_t*>(image->data);
    for (Host::RGBPixel& pixel : pixels) {
        pixel = {bgrx[2], bgrx[1], bgrx[0]};
        bgrx += 4;
    }
    XDestroyImage(image);
    return pixels;
}

void VirtualDisplay::SendInput(const std::string& commands) const
{
    std::vector<std::string> words;
    // Each blank separates, so two in a row would pass an empty argument.
    boost::split(words, "xdotool " + commands, [](char character) { return character == ' '; });
    if (const ProcessResult result = RunProcess(words); result.status != 0)
        throw std::runtime_error("xdotool " + commands + ": " + result.errors);
}

} // namespace Testing
