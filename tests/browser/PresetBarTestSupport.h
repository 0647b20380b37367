// Shared fixture pieces of the preset bar, toolbar and menu tests: a processor with a preset
// folder of the test's own, and mouse presses.
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/VekCore.h"
#include "core/VekPropertiesBase.h"
#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"
#include "support/TempHome.h"

namespace presetbartest
{
// A left-button press (or release) near the component's top-left corner, as the mouse gives it.
inline juce::MouseEvent pressOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, {}, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, { 2.0f, 2.0f }, now, 1, false);
}

// A processor whose preset folder is a fresh folder of this test (through the settings key
// "specialPresetsDirectory"), removed again afterwards together with the keys the tests write.
class ProcessorWithPresetFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core = std::make_unique<VekCore>();

        presetFolder = juce::File (vektest::TempHome::makeFolder ("vek-presetbar"));
        ASSERT_TRUE (presetFolder.isDirectory());
        settings().setProperty (settings().specialPresetsDirectoryKey, presetFolder.getFullPathName());
        forgetKeys();
        ASSERT_EQ (juce::File (core->getDefaultPresetDirectory()), presetFolder);
    }

    void TearDown() override
    {
        forgetKeys();
        settings().removeProperty (settings().specialPresetsDirectoryKey);
        core.reset();
        presetFolder.deleteRecursively();
    }

    void forgetKeys()
    {
        for (auto* key : { "tuningDirectory", "sysexDirectory", "PreviousSampleSavePathKey" })
            settings().removeProperty (key);
    }

    VekPropertiesBase& settings() { return *core->getProperties(); }
    ParamHelper& engineSettings() { return *core->synthEngine->getParamHelper(); }

    // A real preset file (the current state) at folder/relativePath.
    juce::File writePreset (const juce::String& relativePath)
    {
        const auto file = presetFolder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (core->savePreset (file.getFullPathName()));
        return file;
    }

    std::unique_ptr<VekCore> core;
    juce::File presetFolder;
};
} // namespace presetbartest
