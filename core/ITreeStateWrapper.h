// The one view of the parameter set that the MIDI side needs: find a parameter of either
// tree by its ID. Held as a plain non-owning pointer, never deleted through this type.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ITreeStateWrapper
{
public:
    // The parameter of either tree with exactly this ID (case-sensitive), or null.
    virtual juce::RangedAudioParameter* getParameter (juce::String id) = 0;

protected:
    ~ITreeStateWrapper() = default;
};
