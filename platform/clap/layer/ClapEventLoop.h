// Runs JUCE's message loop for all plug-in instances of the process. When a host offers
// clap.timer-support or clap.posix-fd-support, its main thread becomes JUCE's message thread:
// JUCE's file descriptors (message queue, X11 connection) are registered with that host and its
// callbacks dispatch JUCE's events. When no live instance has such a host, JUCE's own plug-in
// message thread runs them instead, as JUCE's VST3 wrapper does before a host run loop attaches.
// Every call comes from the host's main thread.
#pragma once

namespace vek::clap
{
class ClapEventLoopClient
{
public:
    virtual ~ClapEventLoopClient() = default;

    virtual bool canDriveEventLoop() const = 0; // the host offers timers or descriptor watching
    virtual bool canWatchFds() const = 0;
    virtual bool watchFd (int fd) = 0;
    virtual void unwatchFd (int fd) = 0;
};

class ClapEventLoop
{
public:
    static void attach (ClapEventLoopClient& client);
    static void detach (ClapEventLoopClient& client);

    // Host callbacks: one descriptor is ready, or a periodic timer fired.
    static void onFd (int fd);
    static void onTimer();

    static bool isHostDriven();

    // For an instance that has not attached yet: unless JUCE's own message thread is running
    // for other instances, the calling (host main) thread becomes JUCE's message thread, so
    // that the processor can be made under a message-manager lock before the loop runs.
    static void claimMessageThreadWhenIdle();

    // Before JUCE itself shuts down (the module's last deinit): ends JUCE's own message thread.
    static void shutdown();
};
} // namespace vek::clap
