// An open editor on an idle processor asks for no repaint: every polling tick compares what it
// shows before it repaints. Its polling runs on the window's frames, so it still follows the
// processor when something does change.
#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <thread>

#include "EditorTestSupport.h"
#include "panels/PanelTestSupport.h"
#include "browser/PresetComponent.h"
#include "browser/ToolbarComponent.h"
#include "editor/VekComponent.h"
#include "editor/VekScalableComponent.h"
#include "panels/VekDisplay.h"
#include "panels/controls/VekMeterComponent.h"
#include "support/RepaintCounter.h"

namespace juce
{
// JUCE's own message dispatch of one pending message (Linux message queue).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using editortest::EditorTest;

namespace
{
// Runs the message loop, timers included, for about the given time.
void runMessageLoop (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

// Runs the message loop until the condition holds, at most about ten seconds.
template <typename Condition>
bool runMessageLoopUntil (Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! condition() && std::chrono::steady_clock::now() < end)
        runMessageLoop (10);
    return condition();
}

using paneltest::hasDisplay;
} // namespace

TEST_F (EditorTest, IdleEditorAsksForNoRepaint)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    // On the desktop, where the window's frames drive the editor's polling.
    VekComponent editor (*core);
    editor.addToDesktop (0);
    editor.setVisible (true);

    // The first frame fetches what the panels show (program name, envelope preview, status,
    // chord memory), however late a busy machine runs it; the slowest poll runs every 500 ms.
    auto& view = editor.getMainView();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return view.getDisplay().getProgramName() == core->getProgramNameInternal(); }));
    runMessageLoop (700);

    auto& counter = vektest::RepaintCounter::installOn (editor);
    // Longer than two periods of the slowest poll.
    runMessageLoop (1200);
    EXPECT_EQ (counter.requests, 0);
    editor.removeFromDesktop();
}

TEST_F (EditorTest, OpenEditorFollowsTheProcessorOnTheWindowsFrames)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    VekComponent editor (*core);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& view = editor.getMainView();
    ASSERT_NE (view.getToolbar(), nullptr);
    auto& bar = *view.getToolbar()->presetBar;

    // A program change from elsewhere (a preset load, another instance's save) reaches the
    // preset bar and the display; a level from the audio thread reaches the meter.
    core->getParams().programName.set ("Frame Test");
    core->synthEngine->peakLeft.store (0.5f);
    EXPECT_TRUE (runMessageLoopUntil ([&] {
        return bar.getProgramName() == "Frame Test" && view.getDisplay().getProgramName() == "Frame Test"
               && view.getMeter().leftLevel > 0.0f;
    }));
    editor.removeFromDesktop();
}

// JUCE runs a window's frames at the display's refresh rate, or at 100 Hz when the display gives
// none (Xvfb reports 0/0). The editor asks for 60 where the rate is missing or not a number, and
// leaves a real rate alone.
TEST_F (EditorTest, FramesRunAtACommonRateWhereTheDisplayReportsNone)
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    if (displays.displays.isEmpty())
        GTEST_SKIP() << "no display";

    struct Case
    {
        const char* name;
        std::optional<double> reported;
        double expected;
    };
    const Case cases[] = {
        { "none", std::nullopt, 60.0 },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 60.0 },
        { "zero", 0.0, 60.0 },
        { "monitor", 144.0, 144.0 },
        { "slow panel", 30.0, 30.0 },
    };
    const auto saved = displays.displays;
    for (const auto& c : cases)
    {
        for (auto& display : displays.displays)
            display.verticalFrequencyHz = c.reported;
        {
            VekComponent editor (*core);
        }
        for (const auto& display : displays.displays)
        {
            ASSERT_TRUE (display.verticalFrequencyHz.has_value()) << c.name;
            EXPECT_EQ (*display.verticalFrequencyHz, c.expected) << c.name;
        }
    }
    displays.displays = saved;
}
