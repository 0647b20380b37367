// Typing into the preset browser's fields of an editor embedded in a host's X window, through
// real X events under openbox's click-to-focus: the test clicks and types with the XTest
// extension, as a user would. The host is a plain top-level window with a child window that the
// editor is embedded in, as the plug-in wrappers embed it; openbox focuses the host's top-level
// window on every click before the press reaches the editor.
//
// A program of its own: it starts an X server and openbox for itself before JUCE opens the
// display, so that windows of tests running beside it cannot take the focus in the middle of its
// typing. Every wait is for a condition, with a generous time limit.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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
#include "support/Patience.h"
#include "support/PinnedLibraries.h"
#include "support/TempHome.h"
#include "browser/PresetInfoComponent.h"
#include "browser/ToolbarComponent.h"
#include "browser/VekPresetBrowserComponent.h"
#include "editor/VekComponent.h"
#include "editor/VekScalableComponent.h"

namespace juce
{
// JUCE's dispatch of one pending message or window event (Linux message loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using editortest::EditorTest;

namespace
{
// Polls the condition until it holds or the tests' patience runs out.
bool waitFor (const std::function<bool()>& condition)
{
    return vektest::keepTrying (condition, [] { std::this_thread::sleep_for (std::chrono::milliseconds (5)); });
}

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

// An X server and openbox for this process alone, made the process's display. Without Xvfb or
// openbox the display given stays, and the test skips when it lacks a window manager.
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
            bool exited = false;
            waitFor ([&] {
                int status = 0;
                exited = waitpid (serverPid, &status, WNOHANG) == serverPid; // that number was taken after all
                probe = exited ? nullptr : XOpenDisplay (name.c_str());
                return exited || probe != nullptr;
            });
            if (probe == nullptr)
            {
                if (exited)
                    serverPid = -1;
                else
                    stop (serverPid);
                continue;
            }

            wmPid = spawn ({ "openbox" }, name);
            const bool managed = waitFor ([&] { return windowManagerRunning (probe); });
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

// The host: a top-level window that openbox manages, and a child window inside it that holds
// the editor, on an X connection of the host's own. The same connection plays the user.
class HostWindow
{
public:
    HostWindow (int width, int height)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        topLevel = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height,
                                        0, 0, 0);
        XWMHints hints {};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints (display, topLevel, &hints);
        XStoreName (display, topLevel, "typing test host");

        socket = XCreateSimpleWindow (display, topLevel, 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        XMapWindow (display, socket);
        XMapWindow (display, topLevel);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, topLevel);
        XCloseDisplay (display);
    }

    bool available() const { return display != nullptr; }

    // Openbox has taken the window into a frame of its own.
    bool isManaged() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, topLevel, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        return parent != root;
    }

    bool isViewable (Window w) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // The window with the X focus is the given one or one inside it.
    bool hasFocusWithin (Window w) const
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display, &focused, &revert);
        while (focused != 0 && focused != PointerRoot)
        {
            if (focused == w)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, focused, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            focused = parent == root ? 0 : parent;
        }
        return false;
    }

    void movePointer (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
    }

    // The left button goes down or comes up where the pointer is.
    void pressButton (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
    }

    void type (const std::string& text)
    {
        for (char c : text)
        {
            const auto code = XKeysymToKeycode (display, (KeySym) c);
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
        }
        XSync (display, False);
    }

    Display* display = nullptr;
    Window topLevel = 0, socket = 0;
};

// Takes the editor out of the host's window before the window goes, whichever way the test ends.
struct Docking
{
    ~Docking() { editor.removeFromDesktop(); }
    juce::Component& editor;
};

// Counts the presses and releases a component gets.
struct ClickCounter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    int presses = 0, releases = 0;
};

class Embedding
{
public:
    Embedding (VekComponent& e, HostWindow& h)
        : editor (e), host (h)
    {
    }

    // Runs JUCE's message loop until the condition holds or the time runs out.
    bool runUntil (const std::function<bool()>& condition)
    {
        return waitFor ([&] {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            return condition();
        });
    }

    // Handles everything JUCE has been sent so far: what the server has queued for it, and the
    // messages that handling posts (the keyboard focus callbacks among them).
    void settle()
    {
        XSync (host.display, False);
        int quietRounds = 0;
        while (quietRounds < 3)
        {
            bool dispatched = false;
            while (juce::dispatchNextMessageOnSystemQueue (true))
                dispatched = true;
            quietRounds = dispatched ? 0 : quietRounds + 1;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    Window editorWindow() const { return (Window) editor.getPeer()->getNativeHandle(); }

    // Where the centre of a component is on the X screen, asked of the server: openbox moves the
    // host's window into its frame, which the editor learns only later.
    juce::Point<int> centreOnScreen (juce::Component& c) const
    {
        auto& windowComponent = editor.getPeer()->getComponent();
        const auto inWindow = windowComponent.getLocalPoint (&c, c.getLocalBounds().getCentre());
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (host.display, editorWindow(), DefaultRootWindow (host.display), inWindow.x, inWindow.y,
                               &x, &y, &child);
        return { x, y };
    }

    // Clicks a component as a user does, and waits until the editor has handled the click
    // completely: the press and release delivered, the window focused, and the focus changes
    // that follow from them done. The pointer goes there first, until the editor sees it over
    // the component (openbox may still be placing the host's window). The button stays down
    // until the component has the press, as a finger holds it while the window manager focuses
    // the host's window and passes the press on.
    bool click (juce::Component& c)
    {
        const bool over = runUntil ([&] {
            const auto at = centreOnScreen (c);
            host.movePointer (at.x, at.y);
            return c.isMouseOver (true);
        });
        if (! over)
            return false;

        ClickCounter counter;
        c.addMouseListener (&counter, true);
        host.pressButton (true);
        const bool pressed = runUntil ([&] { return counter.presses > 0; });
        host.pressButton (false);
        const bool handled = pressed
                             && runUntil ([&] { return counter.releases > 0 && host.hasFocusWithin (editorWindow()); });
        c.removeMouseListener (&counter);
        settle();
        return handled;
    }

private:
    VekComponent& editor;
    HostWindow& host;
};

bool xTestAvailable (Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension (display, &event, &error, &major, &minor);
}

class EmbeddedEditorTyping : public EditorTest
{
};
} // namespace

TEST_F (EmbeddedEditorTyping, ReachesTheClickedBrowserField)
{
    VekComponent editor (*core);
    HostWindow host (editor.getWidth(), editor.getHeight());
    ASSERT_TRUE (host.available());
    if (! windowManagerRunning (host.display) || ! xTestAvailable (host.display))
        GTEST_SKIP() << "needs an X display with a window manager and XTest (Xvfb and openbox)";

    // As the plug-in wrappers embed the editor: a desktop window inside the host's window.
    editor.setOpaque (true);
    editor.addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (host.socket)));
    editor.setVisible (true);
    const Docking docking { editor };
    Embedding embedding (editor, host);
    ASSERT_TRUE (embedding.runUntil ([&] { return host.isManaged() && host.isViewable (embedding.editorWindow()); }));
    embedding.settle();

    // The browser opens from its icon: a click that gives the editor's window the focus first.
    auto* toolbar = editor.getMainView().getToolbar();
    ASSERT_NE (toolbar, nullptr);
    ASSERT_TRUE (embedding.click (*toolbar->openBrowserButton));
    ASSERT_TRUE (embedding.runUntil ([&] { return toolbar->browser != nullptr && toolbar->browser->isShowing(); }));
    auto& browser = *toolbar->browser;
    auto& search = *browser.searchEditor;
    auto& author = browser.infoPanel->authorEditor;
    embedding.settle();

    const auto typeInto = [&] (juce::TextEditor& field, const std::string& keys) {
        ASSERT_TRUE (embedding.click (field)) << "the click was not handled";
        host.type (keys);
    };

    typeInto (search, "pad");
    ASSERT_TRUE (embedding.runUntil ([&] { return search.getText() == "pad"; }))
        << "search field: \"" << search.getText() << "\"";

    // From one field to another: the keys go to the field clicked last. The info fields show
    // the selected preset's text, which the keys join.
    typeInto (author, "qz");
    EXPECT_TRUE (embedding.runUntil ([&] { return author.getText().contains ("qz"); }))
        << "author field: \"" << author.getText() << "\", search field: \"" << search.getText() << "\"";
    EXPECT_EQ (search.getText(), "pad");
    const auto authorText = author.getText();

    // Clicked into anew, the field may select its text first; either way the key lands there.
    typeInto (search, "s");
    EXPECT_TRUE (embedding.runUntil ([&] { return search.getText().endsWith ("s"); }))
        << "search field: \"" << search.getText() << "\", author field: \"" << author.getText() << "\"";
    EXPECT_EQ (author.getText(), authorText);

    browser.setVisible (false);
    embedding.settle();
}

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
