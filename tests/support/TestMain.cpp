// Test entry point: every test runs with HOME pointing at a fresh temporary folder, so the
// settings file and the preset folder never touch the real home, and with JUCE's message
// manager initialised for the components, timers and asynchronous updates under test.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PinnedLibraries.h"
#include "support/TempHome.h"

int main (int argc, char** argv)
{
    vektest::pinDisplayLibraries();
    vektest::TempHome::installForProcess();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
