// JUCE's X11 declarations (the display connection and Xlib's entry points as JUCE loads them).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/VekHeldWindowEvents.h"

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

VekHeldWindowEvents::VekHeldWindowEvents (juce::Component& shownComponent)
    : frames (&shownComponent, [] { dispatch(); })
{
}

void VekHeldWindowEvents::dispatch()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // Counts only what Xlib has queued: no request, no read from the socket.
    auto* x = juce::X11Symbols::getInstance();
    if (x->xEventsQueued (display, QueuedAlready) <= 0)
        return;

    // JUCE's own handler of the connection, as if its socket had become readable: it takes
    // every queued event, and reads the socket for more.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x->xConnectionNumber (display));
#endif
}
