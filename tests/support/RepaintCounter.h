#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vektest
{
// Counts the repaints a component and everything inside it ask for, without a window: every
// repaint() below a visible component passes up through its cached image, which this stands
// in for. It stops the request there, so nothing is drawn; install it on an off-screen tree.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    // The component owns the counter; the returned pointer lives as long as the component
    // keeps it.
    static RepaintCounter& installOn (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setVisible (true);
        c.setCachedComponentImage (counter);
        counter->requests = 0;
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++requests; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++requests; return false; }
    void releaseResources() override {}

    int requests = 0;
};
} // namespace vektest
