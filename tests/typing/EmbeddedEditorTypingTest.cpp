// Typing into the preset browser's search field of an editor embedded in a host's X window,
// through real X events under a click-to-focus window manager: the test clicks the field and
// types with the XTest extension, as a user would, while a small Xlib host serves its window.
// The host leaves the focus to the window manager, or takes part in the window manager's focus
// protocol (WM_TAKE_FOCUS) and focuses its own window on request with the request's time, or,
// as toolkit hosts do, keeps its keyboard focus on a small key window of its own and, busy, moves
// the focus there at the current time a little after the request: after the editor's window took
// the focus for the click.
//
// A program of its own: it starts an X server and window manager for itself before JUCE opens
// the display, so that windows of tests running beside it cannot take the focus in the middle
// of its typing. Without Xvfb or openbox it uses the display it was given.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include <sys/wait.h>

#include "editor/EditorTestSupport.h"
#include "support/PinnedLibraries.h"
#include "support/TempHome.h"
#include "browser/ToolbarComponent.h"
#include "browser/VekPresetBrowserComponent.h"
#include "editor/VekComponent.h"
#include "editor/VekScalableComponent.h"

namespace juce
{
// JUCE's own message dispatch of one pending message (Linux message queue).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using editortest::EditorTest;

namespace
{
pid_t spawn (const std::vector<std::string>& arguments, const std::string& display)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (! display.empty())
            setenv ("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        freopen ("/dev/null", "w", stdout);
        freopen ("/dev/null", "w", stderr);
        execvp (argv[0], argv.data());
        _exit (127);
    }
    return pid;
}

bool windowManagerRunning (Display* display)
{
    const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type,
                                           &format, &items, &after, &data)
                           == Success
                       && items == 1;
    if (data != nullptr)
        XFree (data);
    return found;
}

// An X server and openbox for this process alone, made the process's display; when either
// cannot start, the display given stays.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        for (int number = 40 + (int) (getpid() % 400); number < 1000 && serverPid <= 0; number += 7)
        {
            const auto name = ":" + std::to_string (number);
            const auto lock = "/tmp/.X" + std::to_string (number) + "-lock";
            if (access (lock.c_str(), F_OK) == 0)
                continue;

            serverPid = spawn ({ "Xvfb", name, "-screen", "0", "1600x1200x24", "-nolisten", "tcp" }, {});
            if (serverPid <= 0)
                return;

            Display* probe = nullptr;
            for (int i = 0; i < 200 && probe == nullptr; ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                int status = 0;
                if (waitpid (serverPid, &status, WNOHANG) == serverPid)
                    break; // that number was taken after all
                probe = XOpenDisplay (name.c_str());
            }
            if (probe == nullptr)
            {
                stop (serverPid);
                continue;
            }

            wmPid = spawn ({ "openbox" }, name);
            bool managed = false;
            for (int i = 0; i < 300 && ! managed; ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                managed = windowManagerRunning (probe);
            }
            XCloseDisplay (probe);

            if (! managed)
            {
                stop (wmPid);
                stop (serverPid);
                return;
            }

            const char* previous = std::getenv ("DISPLAY");
            previousDisplay = previous != nullptr ? previous : "";
            setenv ("DISPLAY", name.c_str(), 1);
        }
    }

    ~PrivateDisplay()
    {
        if (serverPid <= 0)
            return;
        stop (wmPid);
        stop (serverPid);
        setenv ("DISPLAY", previousDisplay.c_str(), 1);
    }

private:
    static void stop (pid_t& pid)
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    pid_t serverPid = -1;
    pid_t wmPid = -1;
    std::string previousDisplay;
};

// The host: a top-level window that openbox manages, on an X connection of its own.
class HostWindow
{
public:
    enum Kind
    {
        plain,
        takesFocusOnRequest,
        keepsFocusOnKeyWindow
    };

    HostWindow (Kind k, int width, int height)
        : kind (k)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height,
                                      0, 0, 0);
        XSelectInput (display, window, StructureNotifyMask | FocusChangeMask);

        XWMHints hints {};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints (display, window, &hints);

        wmProtocols = XInternAtom (display, "WM_PROTOCOLS", False);
        wmTakeFocus = XInternAtom (display, "WM_TAKE_FOCUS", False);
        if (kind != plain)
            XSetWMProtocols (display, window, &wmTakeFocus, 1);

        if (kind == keepsFocusOnKeyWindow)
        {
            XSetWindowAttributes attributes {};
            attributes.event_mask = KeyPressMask | KeyReleaseMask;
            keyWindow = XCreateWindow (display, window, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                                       &attributes);
            XMapWindow (display, keyWindow);
        }

        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool available() const { return display != nullptr; }

    // The host's event loop: a toolkit host focuses its own window when the window manager
    // asks it to take the focus, with the time the window manager gives.
    void serve()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == wmProtocols
                && (Atom) event.xclient.data.l[0] == wmTakeFocus)
            {
                if (kind == keepsFocusOnKeyWindow)
                    refocusAt = juce::Time::getMillisecondCounter() + busyMilliseconds;
                else
                    XSetInputFocus (display, window, RevertToParent, (Time) event.xclient.data.l[1]);
            }
        }

        // A busy host gets round to it a little later, as toolkits do from their idle work.
        if (refocusAt != 0 && juce::Time::getMillisecondCounter() >= refocusAt)
        {
            refocusAt = 0;
            XSetInputFocus (display, keyWindow, RevertToParent, CurrentTime);
        }
        XFlush (display);
    }

    void click (juce::Point<int> screen)
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }

    void type (const std::string& text)
    {
        for (char c : text)
        {
            const auto code = XKeysymToKeycode (display, (KeySym) c);
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
        }
        XFlush (display);
    }

    Display* display = nullptr;
    Window window = 0;

private:
    static constexpr juce::uint32 busyMilliseconds = 60;
    Kind kind;
    Window keyWindow = 0;
    juce::uint32 refocusAt = 0;
    Atom wmProtocols = 0, wmTakeFocus = 0;
};

struct Embedding
{
    VekComponent& editor;
    HostWindow& host;

    // Runs JUCE's messages and the host's loop in turn for about the given time, or until the
    // condition holds.
    bool runUntil (int milliseconds, const std::function<bool()>& condition = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            host.serve();
            if (condition && condition())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return condition && condition();
    }

    // Where a point of a component is on the X screen, asked of the server: the window
    // manager moves the host's window into its frame, which the editor learns only later.
    juce::Point<int> onScreen (juce::Component& c, juce::Point<int> local)
    {
        auto* peer = editor.getPeer();
        const auto inWindow = peer->getComponent().getLocalPoint (&c, local);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (host.display, (Window) peer->getNativeHandle(), DefaultRootWindow (host.display),
                               inWindow.x, inWindow.y, &x, &y, &child);
        return { x, y };
    }

    void clickAndType (juce::Component& c, juce::Point<int> local, const std::string& text)
    {
        host.click (onScreen (c, local));
        // The window manager, the host and the editor all handle the click before the keys.
        runUntil (300);
        host.type (text);
    }
};

bool hasWindowManager()
{
    Display* probe = XOpenDisplay (nullptr);
    if (probe == nullptr)
        return false;
    const bool managed = windowManagerRunning (probe);
    XCloseDisplay (probe);
    return managed;
}

bool xTestAvailable()
{
    Display* probe = XOpenDisplay (nullptr);
    if (probe == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool found = XTestQueryExtension (probe, &event, &error, &major, &minor);
    XCloseDisplay (probe);
    return found;
}

class EmbeddedEditorTyping : public EditorTest, public ::testing::WithParamInterface<HostWindow::Kind>
{
};
} // namespace

TEST_P (EmbeddedEditorTyping, ReachesTheBrowserSearchField)
{
    if (! hasWindowManager() || ! xTestAvailable())
        GTEST_SKIP() << "needs an X display with a window manager and XTest (the test script runs openbox on Xvfb)";

    VekComponent editor (*core);
    HostWindow host (GetParam(), editor.getWidth(), editor.getHeight());
    ASSERT_TRUE (host.available());

    // As the plug-in wrappers embed the editor: a desktop window inside the host's window.
    editor.setOpaque (true);
    editor.addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (host.window)));
    editor.setVisible (true);
    Embedding embedding { editor, host };
    embedding.runUntil (500);

    auto* toolbar = editor.getMainView().getToolbar();
    ASSERT_NE (toolbar, nullptr);
    toolbar->openBrowser();
    auto& search = *toolbar->browser->searchEditor;
    ASSERT_TRUE (embedding.runUntil (2000, [&] { return search.isShowing(); }));
    embedding.runUntil (300);

    embedding.clickAndType (search, search.getLocalBounds().getCentre(), "pad");
    EXPECT_TRUE (embedding.runUntil (3000, [&] { return search.getText() == "pad"; })) << "field text: \""
                                                                                       << search.getText() << "\"";

    // Again after a click elsewhere in the editor, with the editor's window focused already.
    embedding.clickAndType (*toolbar->browser, { 8, 8 }, "");
    embedding.clickAndType (search, search.getLocalBounds().getCentre(), "s");
    EXPECT_TRUE (embedding.runUntil (3000, [&] { return search.getText() == "pads"; })) << "field text: \""
                                                                                        << search.getText() << "\"";

    toolbar->browser->setVisible (false);
    editor.removeFromDesktop();
    embedding.runUntil (50);
}

namespace
{
std::string hostName (const ::testing::TestParamInfo<HostWindow::Kind>& info)
{
    switch (info.param)
    {
        case HostWindow::takesFocusOnRequest: return "TakesFocusOnRequest";
        case HostWindow::keepsFocusOnKeyWindow: return "KeepsFocusOnAKeyWindow";
        default: return "LeavesFocusToTheWindowManager";
    }
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Hosts, EmbeddedEditorTyping,
                          ::testing::Values (HostWindow::plain, HostWindow::takesFocusOnRequest,
                                             HostWindow::keepsFocusOnKeyWindow),
                          hostName);

int main (int argc, char** argv)
{
    vektest::pinDisplayLibraries();
    vektest::TempHome::installForProcess();
    testing::InitGoogleTest (&argc, argv);
    // Outlives JUCE's windowing, whose connection closes while the server still answers; not
    // started when the program only lists its tests.
    std::unique_ptr<PrivateDisplay> display;
    if (! ::testing::GTEST_FLAG (list_tests))
        display = std::make_unique<PrivateDisplay>();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
