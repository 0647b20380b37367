// Hands JUCE the window events that Xlib has already taken off the X connection.
//
// JUCE handles X events when its message loop sees the X connection's socket become readable.
// Xlib, though, reads whatever the server has sent whenever it waits for a reply or looks for an
// event of one kind, as JUCE's own repaints and pointer queries do; events that come in during
// such a call land in Xlib's queue and leave the socket empty, and nothing wakes the loop for
// them until the server sends something else. A click-to-focus window manager makes this likely:
// it holds a press while it focuses the host's window and then lets it through, so the press
// often arrives while the editor repaints. Such a press stays unhandled until the pointer moves
// or the button is let go: a click on a field or a button does nothing, a knob held still does
// not take the drag.
//
// Once a frame, before the frame's repaints, this hands JUCE whatever Xlib holds.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VekHeldWindowEvents
{
public:
    // Runs on the frames of the window the component is shown in.
    explicit VekHeldWindowEvents (juce::Component& shownComponent);

private:
    // Dispatches the events Xlib holds for JUCE's windows, if any.
    static void dispatch();

    juce::VBlankAttachment frames;

    JUCE_DECLARE_NON_COPYABLE (VekHeldWindowEvents)
};
