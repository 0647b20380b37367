// Entry point of the host test: plug-in hosting needs JUCE's message manager on this thread,
// and the settings and presets the plug-in writes go to a throw-away HOME.
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/HostXErrors.h"
#include "support/PinnedLibraries.h"

int main (int argc, char** argv)
{
    vektest::pinDisplayLibraries();
    vektest::installHostXErrorHandling();

    char homeTemplate[] = "/tmp/vek_host_home_XXXXXX";
    if (const char* home = mkdtemp (homeTemplate))
        setenv ("HOME", home, 1);

    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    juce::File (homeTemplate).deleteRecursively();
    return result;
}
