// The frame timer: its period arithmetic, and that it calls back on a window's frames only while
// its component shows there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PanelTestSupport.h"
#include "panels/VekFrameTimer.h"

namespace
{
using paneltest::hasDisplay;

using paneltest::runUntil;

// Runs the message loop for the given number of rounds, whatever happens.
void runRounds (int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        paneltest::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
}
} // namespace

TEST (VekFrameTimer, CallsAtTheFirstFrameAPeriodAfterTheLastCall)
{
    juce::Component owner;
    int calls = 0;
    VekFrameTimer timer (owner, 40, [&] { ++calls; });

    struct Step
    {
        juce::uint32 nowMs;
        int callsAfter;
    };
    const Step steps[] = {
        { 1000, 1 },        // the first frame calls at once
        { 1010, 1 },        // frames inside the period do not
        { 1039, 1 },
        { 1040, 2 },        // a whole period later
        { 1075, 2 },        // counted from the last call, not from the schedule
        { 1090, 3 },
        { 0xfffffff0u, 4 }, // far later
        { 0x00000010u, 4 }, // 32 ms later across the counter's wrap
        { 0x00000018u, 5 }, // 40 ms later across the wrap
    };
    for (const auto& step : steps)
    {
        timer.frame (step.nowMs);
        EXPECT_EQ (calls, step.callsAfter) << "at " << step.nowMs;
    }

    timer.setPeriod (0); // every frame
    EXPECT_EQ (timer.getPeriod(), 0);
    timer.frame (0x18u);
    timer.frame (0x18u);
    EXPECT_EQ (calls, 7);
}

TEST (VekFrameTimer, RunsOnTheWindowsFramesOnlyWhileItsComponentShows)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    juce::Component window, child;
    window.setSize (200, 100);
    child.setBounds (0, 0, 100, 100);
    window.addAndMakeVisible (child);
    int calls = 0;
    VekFrameTimer timer (child, 0, [&] { ++calls; });

    // Off screen: no frames at all.
    runRounds (20);
    EXPECT_EQ (calls, 0);

    // In a window on the desktop: called on its frames, with no timer of its own.
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (runUntil ([&] { return calls >= 3; }));

    // Hidden, then taken out of the window: no more calls.
    child.setVisible (false);
    paneltest::dispatchPendingMessages();
    calls = 0;
    runRounds (20);
    EXPECT_EQ (calls, 0);
    child.setVisible (true);
    ASSERT_TRUE (runUntil ([&] { return calls >= 1; }));
    window.removeChildComponent (&child);
    paneltest::dispatchPendingMessages();
    calls = 0;
    runRounds (20);
    EXPECT_EQ (calls, 0);

    window.removeFromDesktop();
}
