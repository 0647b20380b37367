#include "panels/VekFrameTimer.h"

VekFrameTimer::VekFrameTimer (juce::Component& ownerIn, int periodMs, std::function<void()> callbackIn)
    : owner (ownerIn),
      period (periodMs),
      callback (std::move (callbackIn)),
      attachment (&ownerIn, [this] {
          // A component taken out of its window still hears that window's frames.
          if (isInVisibleWindow (owner))
              frame (juce::Time::getMillisecondCounter());
      })
{
}

bool VekFrameTimer::isInVisibleWindow (const juce::Component& component) noexcept
{
    // Not Component::isShowing(): on X11 that asks the server whether the window is minimised,
    // a round trip per call, which at every frame would cost far more than the polls it guards.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        if (c->getParentComponent() == nullptr)
            return c->isOnDesktop();
    }
    return false;
}

void VekFrameTimer::frame (juce::uint32 nowMs)
{
    // Unsigned difference: right across the counter's wrap.
    if (called && nowMs - lastCallMs < (juce::uint32) juce::jmax (0, period))
        return;
    called = true;
    lastCallMs = nowMs;
    callback();
}
