// Value-to-text functions of the parameters: what a host and the editor's display show for
// a plain parameter value. Integer parameters pass their whole-number step as a float.
//
// Each text of a float parameter has a reading that is its inverse: the text it shows, with or
// without its unit, in any case and with spaces around it, or a plain number on the shown
// scale, reads as a plain value that shows the same text. A reading gives nothing for a text
// that names no value; its result may lie outside the range (the parameter clamps it).
#pragma once

#include <optional>

#include <juce_core/juce_core.h>

namespace ParamTexts
{
using Reading = std::optional<float>;

// A parameter that reads typed texts itself and can tell when a text names none of its values.
// Hosts that cannot be refused (JUCE's VST3 and VST2 wrappers) get the current value for such
// a text; the CLAP layer asks here and refuses it.
class TextReader
{
public:
    virtual ~TextReader() = default;

    // The normalised value a typed text names, or nothing.
    virtual std::optional<float> normalisedValueForText (const juce::String& text) const = 0;

    // For hosts that cannot refuse a text: the value it names, else `current` (the parameter
    // stays where it is).
    float normalisedValueForTextOr (const juce::String& text, float current) const
    {
        const auto value = normalisedValueForText (text);
        return value ? *value : current;
    }
};

// The number a text holds: an optional sign, digits with an optional point and exponent,
// then nothing but spaces and, when given, the unit (any case). Nothing for any other text,
// or when the number is not finite.
std::optional<double> readNumber (const juce::String& text, const char* unit = nullptr);
// The number a text starts with ("16" for "16'", "2" for "2 Octave"), and in `rest` what
// follows it, trimmed.
std::optional<double> leadingNumber (const juce::String& text, juce::String* rest = nullptr);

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
juce::String numberOfVoices (float v);   // the voice count, step + 1: "1" .. "12"
juce::String unisonoVoices (float v);    // "OFF", 3..7
juce::String dryWet (float v);           // "OFF" at exactly 0, else bipolar
juce::String reverbDelay (float v);      // "250 ms"
juce::String delayTime (float v, bool synced); // note value when synced, else seconds
juce::String eqBellFreq (float v);       // "1268 Hz"
juce::String eqBellQ (float v);          // three decimals
juce::String eqBellGain (float v);       // "0.00 dB"
// The LFO's and the arpeggiator's rates and the LFO's delay, as the engine shows them: a rate
// in Hz, or a note value while synced (the text does not depend on the tempo).
juce::String lfoRate (float v, bool synced);
juce::String lfoDelay (float v);         // "34.00 s"
juce::String arpRate (float v, bool synced);

// Readings of the texts above.
Reading readTenths (const juce::String& text);
Reading readTwoDecimals (const juce::String& text);
Reading readBipolar (const juce::String& text);
Reading readCentred (const juce::String& text);
Reading readWheelOffset (const juce::String& text);
Reading readDcoEnvMod (const juce::String& text);
Reading readUnisonoVoices (const juce::String& text);
Reading readDryWet (const juce::String& text);
Reading readReverbDelay (const juce::String& text);
Reading readDelayTime (const juce::String& text, bool synced);
Reading readEqBellFreq (const juce::String& text);
Reading readEqBellQ (const juce::String& text);
Reading readEqBellGain (const juce::String& text);
Reading readLfoRate (const juce::String& text, bool synced);
Reading readLfoDelay (const juce::String& text);
Reading readArpRate (const juce::String& text, bool synced);
} // namespace ParamTexts
