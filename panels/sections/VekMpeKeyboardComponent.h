#pragma once
#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen MPE keyboard: JUCE's MPE keyboard with its own key faces. White and black keys
// share one body colour; only the C keys carry their note name.
class VekMpeKeyboardComponent : public juce::MPEKeyboardComponent
{
public:
    explicit VekMpeKeyboardComponent (juce::MPEInstrument&);
    ~VekMpeKeyboardComponent() override;

    void drawWhiteKey (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area) override;
    void drawBlackKey (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area) override;

    // The label of a white key: the note name with octave (middle C is C4) for a C, else empty.
    static juce::String getKeyLabel (int midiNoteNumber);
    // The label's point height for a white key width: 0.9 of the width, at most 12.
    static float getLabelPointHeight (float whiteKeyWidth);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekMpeKeyboardComponent)
};
