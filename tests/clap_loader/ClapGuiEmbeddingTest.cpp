// The editor inside a host's X11 window: created, embedded, shown, hidden and destroyed, with
// JUCE's events run by the host's timer and descriptor callbacks (or, for a host without them,
// by JUCE's own message thread). Needs an X display; test.sh provides one with xvfb-run.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"
#include "support/Patience.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace vekclap;

namespace
{
class HostWindow
{
public:
    HostWindow()
    {
        if (std::getenv ("DISPLAY") != nullptr)
            display = XOpenDisplay (nullptr);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;

        if (window != 0)
            XDestroyWindow (display, window);

        XCloseDisplay (display);
    }

    bool available() const { return display != nullptr; }

    void create (uint32_t width, uint32_t height)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    unsigned int childCount()
    {
        XSync (display, False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        return count;
    }

    Display* display = nullptr;
    Window window = 0;
};

// Polls a condition while `serve` runs the host's loop; bounded, so a broken plug-in fails
// instead of hanging.
bool eventually (const std::function<bool()>& condition, const std::function<void()>& serve)
{
    return vektest::keepTrying (condition, serve);
}

void embedShowHideDestroy (PluginUnderTest& plugin, HostWindow& host, const std::function<void()>& serve)
{
    auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    EXPECT_TRUE (gui->is_api_supported (plugin.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (plugin.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (plugin.plugin, "win32", false));
    EXPECT_FALSE (gui->create (plugin.plugin, CLAP_WINDOW_API_X11, true));

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin.plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    ASSERT_TRUE (gui->create (plugin.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE (gui->set_scale (plugin.plugin, 1.0));
    EXPECT_FALSE (gui->set_scale (plugin.plugin, 0.0));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin.plugin, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    if (! gui->can_resize (plugin.plugin))
    {
        // A fixed-size editor accepts its own size only.
        EXPECT_TRUE (gui->set_size (plugin.plugin, width, height));
        EXPECT_FALSE (gui->set_size (plugin.plugin, width + 10, height));
    }

    host.create (width, height);
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = host.window;

    clap_window wrongApi = window;
    wrongApi.api = "cocoa";
    EXPECT_FALSE (gui->set_parent (plugin.plugin, &wrongApi));

    ASSERT_TRUE (gui->set_parent (plugin.plugin, &window));
    EXPECT_TRUE (gui->show (plugin.plugin));
    EXPECT_TRUE (eventually ([&] { return host.childCount() > 0; }, serve)) << "editor window never appeared in the host window";

    EXPECT_TRUE (gui->hide (plugin.plugin));
    serve();
    EXPECT_TRUE (gui->show (plugin.plugin));
    serve();

    gui->destroy (plugin.plugin);
    EXPECT_TRUE (eventually ([&] { return host.childCount() == 0; }, serve)) << "editor window left behind";
    EXPECT_FALSE (gui->show (plugin.plugin)); // nothing to show any more
}
} // namespace

TEST (ClapGui, EditorEmbedsIntoHostWindowDrivenByHostLoop)
{
    HostWindow host;

    if (! host.available())
        GTEST_SKIP() << "no X display";

    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);

    // After the first main-thread callback the host runs JUCE's loop: a timer and at least
    // JUCE's message-queue descriptor.
    plugin.pump (1, 0);
    EXPECT_EQ (plugin.host.timers.size(), 1u);
    EXPECT_FALSE (plugin.host.fds.empty());

    embedShowHideDestroy (plugin, host, [&] { plugin.pump (1, 10); });

    // Destroying the plug-in hands back every descriptor and timer.
    plugin.plugin->destroy (plugin.plugin);
    plugin.plugin = nullptr;
    EXPECT_TRUE (plugin.host.timers.empty());
    EXPECT_TRUE (plugin.host.fds.empty());
}

TEST (ClapGui, EditorEmbedsForAHostWithoutEventLoopSupport)
{
    HostWindow host;

    if (! host.available())
        GTEST_SKIP() << "no X display";

    HostOptions bare;
    bare.timers = false;
    bare.fds = false;
    PluginUnderTest plugin (bare);
    ASSERT_TRUE (plugin.initialised);
    EXPECT_TRUE (plugin.host.timers.empty());

    embedShowHideDestroy (plugin, host, [] { std::this_thread::sleep_for (std::chrono::milliseconds (10)); });
}

TEST (ClapGui, EditorEmbedsForAHostThatNeverCallsBack)
{
    HostWindow host;

    if (! host.available())
        GTEST_SKIP() << "no X display";

    // A host that never answers request_callback: creating the editor joins its loop.
    HostOptions noCallbacks;
    noCallbacks.callbacks = false;
    PluginUnderTest plugin (noCallbacks);
    ASSERT_TRUE (plugin.initialised);
    plugin.pump (1, 0);
    EXPECT_TRUE (plugin.host.timers.empty());

    embedShowHideDestroy (plugin, host, [&] { plugin.pump (1, 10); });
    EXPECT_EQ (plugin.host.timers.size(), 1u);
    EXPECT_FALSE (plugin.host.fds.empty());
}
