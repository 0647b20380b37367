// Shared fixture pieces of the preset bar, toolbar and menu tests: a processor with an engine
// and a preset folder of the test's own.
#pragma once

#include <memory>
#include <type_traits>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/VekCore.h"
#include "core/VekMidiProcessorBase.h"
#include "core/VekPropertiesBase.h"
#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"

namespace presetbartest
{
// A left-button press (or release) at the component's top-left corner, as the mouse gives it.
inline juce::MouseEvent pressOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, {}, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, { 2.0f, 2.0f }, now, 1, false);
}

// Gives the processor an engine when it does not build one itself; the engine is detached again
// before it goes. (Written for both an owning and a plain engine field of the processor.)
template <typename Core>
class EngineForCore
{
public:
    explicit EngineForCore (Core& c) : core (c)
    {
        if constexpr (std::is_pointer_v<decltype (c.synthEngine)>)
        {
            if (core.synthEngine == nullptr)
            {
                own = std::make_unique<SynthEngine> (core.getParams(), core, core.sysexHandler);
                own->initialize (core.getMidiProcessor());
                core.synthEngine = own.get();
            }
        }
    }

    ~EngineForCore()
    {
        if constexpr (std::is_pointer_v<decltype (core.synthEngine)>)
            if (own != nullptr)
                core.synthEngine = nullptr;
    }

    ParamHelper& settings() { return *core.synthEngine->getParamHelper(); }

private:
    Core& core;
    std::unique_ptr<SynthEngine> own;
};

// A processor whose preset folder is a fresh folder of this test (through the settings key
// "specialPresetsDirectory"), removed again afterwards together with the keys the tests write.
class ProcessorWithPresetFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core = std::make_unique<VekCore>();
        engine = std::make_unique<EngineForCore<VekCore>> (*core);

        presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vek-presetbar", "");
        ASSERT_TRUE (presetFolder.createDirectory());
        settings().setProperty (settings().specialPresetsDirectoryKey, presetFolder.getFullPathName());
        forgetKeys();
        ASSERT_EQ (juce::File (core->getDefaultPresetDirectory()), presetFolder);
    }

    void TearDown() override
    {
        forgetKeys();
        settings().getUserSettings()->removeValue (settings().specialPresetsDirectoryKey);
        settings().getUserSettings()->saveIfNeeded();
        engine.reset();
        core.reset();
        presetFolder.deleteRecursively();
    }

    void forgetKeys()
    {
        auto* user = settings().getUserSettings();
        for (auto* key : { "tuningDirectory", "sysexDirectory", "PreviousSampleSavePathKey" })
            user->removeValue (key);
        user->saveIfNeeded();
    }

    VekPropertiesBase& settings() { return *core->getProperties(); }
    ParamHelper& engineSettings() { return engine->settings(); }

    // A real preset file (the current state) at folder/relativePath.
    juce::File writePreset (const juce::String& relativePath)
    {
        const auto file = presetFolder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (core->savePreset (file.getFullPathName()));
        return file;
    }

    std::unique_ptr<VekCore> core;
    std::unique_ptr<EngineForCore<VekCore>> engine;
    juce::File presetFolder;
};
} // namespace presetbartest
