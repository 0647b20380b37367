// A preset folder shipped beside the plug-in's library wins over every other. The check puts
// a folder beside the running program, which every test process started from the same folder
// would see, so it is a program of its own in a folder of its own.
#include <gtest/gtest.h>

#include "core/VekProperties.h"
#include "support/TempHome.h"

TEST (PresetFolderBesideLibrary, WinsEvenOverTheUserFolder)
{
    const juce::File home (vektest::TempHome::path());
    const auto besidePlugin = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                  .getParentDirectory()
                                  .getChildFile ("VEK-Vorn");
    ASSERT_FALSE (besidePlugin.exists()) << "leftover folder " << besidePlugin.getFullPathName();
    ASSERT_TRUE (besidePlugin.getChildFile ("presets").createDirectory());
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { besidePlugin };

    ASSERT_TRUE (home.getChildFile ("MyPresets").createDirectory());
    {
        VekProperties first (nullptr, 0);
        first.setProperty ("specialPresetsDirectory", "~/MyPresets");
    }
    VekProperties store (nullptr, 0);
    EXPECT_EQ (store.getDefaultPresetDirectory(), besidePlugin.getChildFile ("presets").getFullPathName() + "/");
}
