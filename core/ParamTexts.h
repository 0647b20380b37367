// Value-to-text functions of the parameters: what a host and the editor's display show for
// a plain parameter value. Integer parameters pass their whole-number step as a float.
#pragma once

#include <juce_core/juce_core.h>

namespace ParamTexts
{
// 10 * v, two decimals ("5.00" for 0.5).
juce::String tenths (float v);
// v, two decimals.
juce::String twoDecimals (float v);
// 2 * v - 1, two decimals ("0.00" for 0.5).
juce::String bipolar (float v);
// 10 * v - 5, two decimals.
juce::String centred (float v);
// v - 0.5, two decimals (pitch wheel).
juce::String wheelOffset (float v);
// "OFF" below 0.5, else "ON".
juce::String onOff (float v);
// The whole number v.
juce::String integer (float v);

// Texts of the choice parameters by parameter ID; a step without a text of its own gives
// the parameter's other-value text. Empty for an ID that is not a choice parameter.
juce::String choice (const juce::String& parameterId, float step);
bool isChoiceParameter (const juce::String& parameterId);

// Texts of single parameters.
juce::String dcoEnvMod (float v);        // 0..127
juce::String benderRange (float v);      // "2 Semitones"
juce::String numberOfVoices (float v);   // ten times the step, two decimals
juce::String unisonoVoices (float v);    // "OFF", 3..7
juce::String dryWet (float v);           // "OFF" at exactly 0, else bipolar
juce::String reverbDelay (float v);      // "250 ms"
juce::String delayTime (float v, bool synced); // note value when synced, else seconds
juce::String eqBellFreq (float v);       // "1268 Hz"
juce::String eqBellQ (float v);          // three decimals
juce::String eqBellGain (float v);       // "0.00 dB"
} // namespace ParamTexts
