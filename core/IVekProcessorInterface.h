// The processor's preset and program operations as the editor, the preset browser, the preset
// utilities, the system-exclusive handler and the engine see them. The browser only needs the
// first group (IVekLoadPresetBrowser); everyone else holds the full IVekProcessorInterface.
//
// Neither interface has a virtual destructor on purpose: nothing is ever destroyed through
// them, the processor (which implements them) is owned and deleted by the plug-in format layer.
#pragma once

#include <juce_core/juce_core.h>

class IVekLoadPresetBrowser
{
public:
    // Loads the preset file at path. A failure (missing, larger than the preset size limit, not
    // a preset document) changes nothing, and its message says so in words for the user.
    virtual juce::Result loadPreset (juce::String path) = 0;
    // Writes the current state as the preset file at path. False when the file could not be
    // written; program name and path are then left as they were.
    virtual bool savePreset (juce::String path) = 0;
    // Full path of the current preset file, empty when none.
    virtual juce::String getProgramFullPath() = 0;
    // Name of the current program.
    virtual juce::String getProgramNameInternal() = 0;
    // Replace the stored path or name; they load nothing.
    virtual void setProgramFullPath (juce::String path) = 0;
    virtual void setProgramNameInternal (juce::String name) = 0;

protected:
    ~IVekLoadPresetBrowser() = default;
};

class IVekProcessorInterface : public IVekLoadPresetBrowser
{
public:
    // Path of the preset folder that the settings store resolved.
    virtual juce::String getDefaultPresetDirectory() = 0;
    // Undo and redo of the host parameter tree's history.
    virtual void undo() = 0;
    virtual void redo() = 0;

protected:
    ~IVekProcessorInterface() = default;
};
