// What every desktop host does before it shows a window: Xlib is set up for threads (the plug-in
// draws from a message thread of its own) and X protocol errors are reported instead of ending
// the process. Errors such as BadWindow are ordinary when two X connections share one window
// tree: a host's queued request can reach the server after the plug-in's connection destroyed
// the window it names. Without a handler, Xlib's default one exits the whole process.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace vektest
{
inline std::atomic<int>& hostXErrorCount()
{
    static std::atomic<int> count { 0 };
    return count;
}

inline int reportHostXError (Display*, XErrorEvent* event)
{
    hostXErrorCount().fetch_add (1);
    std::fprintf (stderr, "X error ignored by the test host: code %d, request %d, resource 0x%lx\n",
                  (int) event->error_code, (int) event->request_code, (unsigned long) event->resourceid);
    return 0;
}

// Call first in main(), before any Xlib call.
inline void installHostXErrorHandling()
{
    XInitThreads();
    XSetErrorHandler (reportHostXError);
}
} // namespace vektest
