// Compiled on its own: it needs JUCE's X11 declarations, whose macros must stay out of the
// rest of the layer.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "ClapEventLoop.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace vek::clap
{
namespace
{
// JUCE's plug-in message thread lives until the module shuts JUCE down: destroying it posts
// JUCE's quit message, after which the message manager would accept no further messages.
std::unique_ptr<juce::MessageThread>& ownThreadInstance()
{
    // Only shutdown resets this pointer. The bridge destructor merely stops the thread, so the
    // same MessageThread object outlives bridges and is restarted when a later bridge needs it.
    static std::unique_ptr<juce::MessageThread> thread;
    return thread;
}

// There is one bridge per process while any instance is attached. It picks host-driven or
// own-thread mode each time the client list changes, and as JUCE's event-loop listener it hears
// when JUCE's set of descriptors changes.
class EventLoopBridge final : private juce::LinuxEventLoopInternal::Listener
{
public:
    EventLoopBridge() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }

    ~EventLoopBridge() override
    {
        // The listener is deregistered before the descriptors are released, so JUCE cannot call
        // fdCallbacksChanged into a half-destroyed bridge.
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        releaseFds();
        stopOwnThread();
    }

    bool empty() const { return clients.empty(); }
    bool hostDriven() const { return drivenByHost.load(); }

    void attach (ClapEventLoopClient& client)
    {
        clients.push_back (&client);
        updateMode();
    }

    void detach (ClapEventLoopClient& client)
    {
        // The descriptors are unwatched through the leaving client while it is still attached.
        // updateMode below then registers them with the next client that can watch them, if there
        // is one.
        if (&client == fdOwner)
            releaseFds();

        clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
        updateMode();
    }

    void dispatchPending()
    {
        // The host's timer thread becomes JUCE's message thread before anything is dispatched, so
        // JUCE's messages run on the calling thread.
        takeMessageThread();

        // Bounded, so a flood of messages cannot starve the host's own loop.
        for (int i = 0; i < 512; ++i)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                break;
    }

    void invokeFd (int fd)
    {
        takeMessageThread();
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }

private:
    // Example: with clients A (its host has timers) and B (none), anyDriver is true, JUCE's own
    // thread stops and the caller takes the message thread. When A detaches, B alone starts JUCE's
    // own thread. When B also detaches, the list is empty, the own thread stops and the caller
    // keeps the message thread.
    void updateMode()
    {
        const auto anyDriver = std::any_of (clients.begin(), clients.end(), [] (auto* c) { return c->canDriveEventLoop(); });

        if (anyDriver || clients.empty())
        {
            stopOwnThread();
            drivenByHost = anyDriver;
            takeMessageThread();
        }
        else
        {
            drivenByHost = false;
            startOwnThread();
        }

        syncFds();
    }

    void takeMessageThread()
    {
        auto* mm = juce::MessageManager::getInstance();

        if (! mm->isThisTheMessageThread())
            mm->setCurrentThreadAsMessageThread();
    }

    static void startOwnThread()
    {
        auto& ownThread = ownThreadInstance();

        // On first use a MessageThread is constructed. Later a stopped one is restarted rather
        // than replaced.
        if (ownThread == nullptr)
            ownThread = std::make_unique<juce::MessageThread>();
        else if (! ownThread->isRunning())
            ownThread->start();
    }

    static void stopOwnThread()
    {
        auto& ownThread = ownThreadInstance();

        // The thread is stopped, not destroyed, because destroying it would post JUCE's quit
        // message.
        if (ownThread != nullptr && ownThread->isRunning())
            ownThread->stop();
    }

    // Descriptors are handed to a host only in host-driven mode. The first client in attach order
    // whose host can watch them gets them. If none can, no host watches JUCE's descriptors.
    ClapEventLoopClient* chooseFdOwner() const
    {
        if (! drivenByHost)
            return nullptr;

        for (auto* c : clients)
            if (c->canWatchFds())
                return c;

        return nullptr;
    }

    void releaseFds()
    {
        if (fdOwner != nullptr)
            for (auto fd : watched)
                fdOwner->unwatchFd (fd);

        watched.clear();
        fdOwner = nullptr;
    }

    // Registers JUCE's current descriptors with one host (the first instance that can watch
    // them); every descriptor once is enough, since its callback serves all instances.
    void syncFds()
    {
        auto* owner = chooseFdOwner();

        // When the owner changes, everything is unwatched through the old host first, so no
        // descriptor stays registered with two hosts.
        if (owner != fdOwner)
            releaseFds();

        fdOwner = owner;

        if (fdOwner == nullptr)
            return;

        const auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
        const std::set<int> wanted (current.begin(), current.end());

        // Descriptors JUCE has dropped are unwatched first, then new ones are watched. A
        // descriptor whose watchFd fails is not recorded, so the next sync tries it again.
        for (auto it = watched.begin(); it != watched.end();)
        {
            if (wanted.count (*it) == 0)
            {
                fdOwner->unwatchFd (*it);
                it = watched.erase (it);
            }
            else
            {
                ++it;
            }
        }

        for (auto fd : wanted)
            if (watched.count (fd) == 0 && fdOwner->watchFd (fd))
                watched.insert (fd);
    }

    void fdCallbacksChanged() override
    {
        // JUCE's own message thread adds descriptors while it runs; the host is not involved then.
        if (drivenByHost.load() && juce::MessageManager::getInstance()->isThisTheMessageThread())
            syncFds();
    }

    // Kept in attach order, which decides which client becomes fdOwner.
    std::vector<ClapEventLoopClient*> clients;
    ClapEventLoopClient* fdOwner = nullptr;
    // The descriptors currently registered with fdOwner's host.
    std::set<int> watched;
    // Atomic because fdCallbacksChanged reads it, and per its comment JUCE's own message thread
    // can trigger that.
    std::atomic<bool> drivenByHost { false };
};

std::unique_ptr<EventLoopBridge>& bridgeInstance()
{
    static std::unique_ptr<EventLoopBridge> bridge;
    return bridge;
}
} // namespace

void ClapEventLoop::attach (ClapEventLoopClient& client)
{
    auto& bridge = bridgeInstance();

    // The bridge is created lazily on the first attach.
    if (bridge == nullptr)
        bridge = std::make_unique<EventLoopBridge>();

    bridge->attach (client);
}

void ClapEventLoop::detach (ClapEventLoopClient& client)
{
    auto& bridge = bridgeInstance();

    if (bridge == nullptr)
        return;

    bridge->detach (client);

    // When the last client leaves, the bridge is destroyed. That stops JUCE's own thread but keeps
    // it for reuse.
    if (bridge->empty())
        bridge.reset();
}

void ClapEventLoop::onFd (int fd)
{
    // Host callbacks are ignored unless the bridge is host-driven. A late callback therefore
    // cannot take the message thread away from JUCE's running own thread.
    if (auto& bridge = bridgeInstance(); bridge != nullptr && bridge->hostDriven())
        bridge->invokeFd (fd);
}

void ClapEventLoop::onTimer()
{
    if (auto& bridge = bridgeInstance(); bridge != nullptr && bridge->hostDriven())
        bridge->dispatchPending();
}

// The bridge goes first, releasing descriptors and stopping the own thread. Then the thread object
// is destroyed, which posts JUCE's quit message. Finally the calling thread becomes the message
// thread, since the module's deinit tears JUCE down right after this.
void ClapEventLoop::shutdown()
{
    bridgeInstance().reset();
    ownThreadInstance().reset();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void ClapEventLoop::claimMessageThreadWhenIdle()
{
    auto& bridge = bridgeInstance();
    auto& ownThread = ownThreadInstance();
    // Only in own-thread mode with that thread actually running does the caller leave the message
    // thread alone. With no bridge, in host-driven mode, or with the thread stopped, the caller
    // takes it.
    const bool ownThreadRunning = bridge != nullptr && ! bridge->hostDriven() && ownThread != nullptr && ownThread->isRunning();

    if (! ownThreadRunning)
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

bool ClapEventLoop::isHostDriven()
{
    auto& bridge = bridgeInstance();
    // False while no instance is attached.
    return bridge != nullptr && bridge->hostDriven();
}
} // namespace vek::clap
