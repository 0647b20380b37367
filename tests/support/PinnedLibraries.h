// JUCE opens the X libraries at run time and closes them when its windowing shuts down. What
// those libraries allocate for the process and never free (Xlib's per-display and locale
// caches) then shows at exit as leaks from an unknown module, which no suppression can name.
// Test programs open the same libraries once more, never to be unloaded, so that LeakSanitizer
// can name them (see scripts/sanitizer/lsan.supp).
#pragma once

#include <dlfcn.h>

namespace vektest
{
inline void pinDisplayLibraries()
{
    for (const char* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1",
                              "libXrender.so.1", "libXrandr.so.2" })
        dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}
} // namespace vektest
