// An IVekProcessorInterface that records what the preset utilities ask of it: the loads and
// saves, the program name and path, and a preset folder of the test's choosing.
#pragma once

#include "core/IVekProcessorInterface.h"

namespace vektest
{
struct FakePresetProcessor final : IVekProcessorInterface
{
    juce::String presetFolder;
    juce::String programPath;
    juce::String programName { "Startup" };
    juce::StringArray loaded;
    juce::StringArray saved;
    bool saveSucceeds = true;

    juce::Result loadPreset (juce::String path) override
    {
        loaded.add (path);
        programPath = path;
        return juce::Result::ok();
    }
    bool savePreset (juce::String path) override
    {
        saved.add (path);
        return saveSucceeds;
    }
    juce::String getProgramFullPath() override { return programPath; }
    juce::String getProgramNameInternal() override { return programName; }
    void setProgramFullPath (juce::String path) override { programPath = path; }
    void setProgramNameInternal (juce::String name) override { programName = name; }
    juce::String getDefaultPresetDirectory() override { return presetFolder; }
    void undo() override {}
    void redo() override {}
};
} // namespace vektest
