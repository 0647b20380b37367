// An open editor handles the presses and releases that Xlib took in while JUCE waited on the X
// server for something else. Such events sit in Xlib's queue and leave the connection's socket
// empty, so JUCE's message loop is never woken for them; the editor must not wait for the next
// event from the server to see them.
//
// The X declarations JUCE keeps for its own use (its display connection, Xlib's entry points):
// this file is built without the test program's precompiled headers so that these come in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorTestSupport.h"
#include "editor/VekComponent.h"
#include "editor/VekScalableComponent.h"
#include "panels/PanelTestSupport.h"
#include "panels/VekDisplay.h"

using editortest::EditorTest;

namespace
{
struct ClickCounter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    int presses = 0, releases = 0;
};

// Sends a left-button press or release at a point of the window to JUCE's own connection, then
// waits for the server to answer a request sent after it. The wait reads the event off the
// socket into Xlib's queue, as JUCE's repaints and pointer queries do with whatever arrives
// meanwhile. Returns how many events Xlib then holds.
int sendAndLeaveInXlibQueue (juce::ComponentPeer& peer, juce::Point<int> inWindow, bool press)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    const auto window = (::Window) peer.getNativeHandle();
    const auto onScreen = peer.localToGlobal (inWindow.toFloat()).roundToInt();

    XEvent event {};
    auto& button = event.xbutton;
    button.type = press ? ButtonPress : ButtonRelease;
    button.display = display;
    button.window = window;
    button.root = DefaultRootWindow (display);
    button.time = CurrentTime;
    button.x = inWindow.x;
    button.y = inWindow.y;
    button.x_root = onScreen.x;
    button.y_root = onScreen.y;
    button.state = press ? 0 : Button1Mask;
    button.button = Button1;
    button.same_screen = True;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    x->xSendEvent (display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
    x->xSync (display, False);
    return x->xEventsQueued (display, QueuedAlready);
}

using paneltest::hasDisplay;
using paneltest::runUntil;
} // namespace

TEST_F (EditorTest, HandlesAClickThatXlibHeldBackWithoutWaitingForAnotherEvent)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    VekComponent editor (*core);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    // The window is up and the editor has run its first frames.
    auto& display = editor.getMainView().getDisplay();
    ASSERT_TRUE (runUntil ([&] { return display.getProgramName() == core->getProgramNameInternal(); }));

    ClickCounter counter;
    editor.addMouseListener (&counter, true);
    const auto scale = peer->getPlatformScaleFactor();
    const auto at = (editor.getLocalPoint (&display, display.getLocalBounds().getCentre()).toDouble() * scale).roundToInt();

    // A click held, then released; each half reaches the editor only through Xlib's queue.
    ASSERT_GT (sendAndLeaveInXlibQueue (*peer, at, true), 0);
    EXPECT_TRUE (runUntil ([&] { return counter.presses > 0; })) << "the press waits in Xlib's queue";
    ASSERT_GT (sendAndLeaveInXlibQueue (*peer, at, false), 0);
    EXPECT_TRUE (runUntil ([&] { return counter.releases > 0; })) << "the release waits in Xlib's queue";
    EXPECT_EQ (counter.presses, 1);
    EXPECT_EQ (counter.releases, 1);

    editor.removeMouseListener (&counter);
    editor.removeFromDesktop();
}
