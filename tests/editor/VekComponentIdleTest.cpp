// An open editor on an idle processor asks for no repaint: every polling tick compares what it
// shows before it repaints.
#include <chrono>
#include <thread>

#include "EditorTestSupport.h"
#include "editor/VekComponent.h"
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
} // namespace

TEST_F (EditorTest, IdleEditorAsksForNoRepaint)
{
    VekComponent editor (*core);
    editor.setVisible (true);

    // The first ticks fetch what the panels show (program name, envelope preview, status,
    // chord memory); the slowest polling timer runs every 500 ms.
    runMessageLoop (700);

    auto& counter = vektest::RepaintCounter::installOn (editor);
    // Longer than two periods of the slowest polling timer.
    runMessageLoop (1200);
    EXPECT_EQ (counter.requests, 0);
}
