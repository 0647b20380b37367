#pragma once
#include <juce_core/juce_core.h>

// What controls and attachments tell the parameter display.
class VekDisplayParemterChangedCallback
{
public:
    virtual ~VekDisplayParemterChangedCallback() = default;
    // Puts a fixed name and value text on the second line; no parameter is active afterwards.
    virtual void showParameterValue (juce::String name, juce::String valueText) = 0;
    // Makes the parameter with this ID the active one; its texts are fetched on the next tick.
    virtual void showParameterValue (juce::String parameterId, float value) = 0;
    // Refreshes the texts when this ID is the active parameter; otherwise does nothing.
    virtual void showParameterValueIfActive (juce::String parameterId, float value) = 0;
};
