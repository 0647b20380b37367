#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// A timer for an editor's polling that wakes nothing by itself: it rides on the frame callback
// of the window its component sits in, which the window runs anyway to hand out repaints, and
// calls back at the first frame at least a period after its previous call. So any number of
// pollers cost no more wake-ups of the message thread than the window already has, where each
// juce::Timer of its own would add some. It calls back only while its component is visible in
// a window on the desktop (not while it or a parent is hidden or outside any window), always
// on the message thread.
class VekFrameTimer
{
public:
    VekFrameTimer (juce::Component& owner, int periodMs, std::function<void()> callback);

    void setPeriod (int periodMs) noexcept { period = periodMs; }
    int getPeriod() const noexcept { return period; }

    // One frame at the given time of juce::Time::getMillisecondCounter(): calls back if a
    // period has passed since the previous call (the first frame always calls back).
    void frame (juce::uint32 nowMs);

    // The component and all its parents visible, the outermost on the desktop.
    static bool isInVisibleWindow (const juce::Component&) noexcept;

private:
    juce::Component& owner;
    int period;
    std::function<void()> callback;
    juce::uint32 lastCallMs = 0;
    bool called = false;
    // Last: it calls frame() and goes first.
    juce::VBlankAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (VekFrameTimer)
};
