#include "core/ParamTexts.h"

#include <cmath>

#include "core/VekConstants.h"
#include "engine/AudioUtils.h"

namespace ParamTexts
{
namespace
{
// Fixed-point text of a value computed in single precision.
juce::String fixed (float v, int decimals)
{
    return juce::String (static_cast<double> (v), decimals);
}

struct ChoiceTexts
{
    const char* parameterId;
    int firstStep;                          // step of texts[0]
    std::initializer_list<const char*> texts;
    const char* otherText;                  // any step without a text of its own
};

// Some lists start at step 1: their step 0 reads as the other-value text.
const ChoiceTexts choiceTable[] = {
    { vek::paramDcoEnvMode, 1, { "Inverted", "Normal-Dynamic", "Inverted-Dyn" }, "Normal" },
    { vek::paramVcfEnvMode, 1, { "Inverted", "Normal-Dynamic", "Dynamic" }, "Normal" },
    { vek::paramVcaEnvMode, 1, { "Gate", "Normal-Dynamic", "Gate-Dynamic" }, "Normal" },
    { vek::paramDcoWavePulse, 1, { "PULSE", "PULSE 25%", "PULSE PW", "SAW" }, "OFF" },
    { vek::paramDcoWaveSaw, 1, { "SAW", "SAW 2", "SAW PW", "SAW 3", "SAW 4" }, "OFF" },
    { vek::paramDcoWaveSub, 1, { "PULSE -1", "PULSE 25% -1", "PULSE 3 -1", "PULSE -2", "PULSE 25% -2" }, "OFF" },
    { vek::paramDcoRange, 1, { "8'", "16'", "32'" }, "4'" },
    { vek::paramHpfCutoff, 1, { "OFF", "HP 1", "HP 2" }, "BASS BOOST" },
    { vek::paramPortamentoMode, 0, { "OFF", "ON", "ALWAYS" }, "Unknown" },
    { vek::paramLfoWaveform, 0, { "TRIANGLE", "SINE", "SAW", "REC", "S&H" }, "Noise" },
    { vek::paramResonanceBoost, 0, { "Gentle", "Clean", "Max" }, "Unknown" },
    { vek::paramArpRange, 0, { "1 Octave", "2 Octave", "3 Octave" }, "4 Octave" },
    { vek::paramArpMode, 0, { "OFF", "UP", "DOWN", "U&D", "RANDOM" }, "U&D II" },
    { vek::paramArpSyncMode, 0, { "NO SYNC", "SYNC" }, "SYNC HOST" },
};

const ChoiceTexts* findChoice (const juce::String& parameterId)
{
    for (const auto& entry : choiceTable)
        if (parameterId == entry.parameterId)
            return &entry;

    return nullptr;
}
} // namespace

juce::String tenths (float v) { return fixed (10.0f * v, 2); }
juce::String twoDecimals (float v) { return fixed (v, 2); }
juce::String bipolar (float v) { return fixed (2.0f * v - 1.0f, 2); }
juce::String centred (float v) { return fixed (10.0f * v - 5.0f, 2); }
juce::String wheelOffset (float v) { return fixed (v - 0.5f, 2); }
juce::String onOff (float v) { return v < 0.5f ? "OFF" : "ON"; }
juce::String integer (float v) { return juce::String (static_cast<int> (v)); }

bool isChoiceParameter (const juce::String& parameterId)
{
    return findChoice (parameterId) != nullptr;
}

juce::String choice (const juce::String& parameterId, float step)
{
    const auto* entry = findChoice (parameterId);

    if (entry == nullptr)
        return {};

    // Only exact whole steps have texts of their own.
    const float index = step - static_cast<float> (entry->firstStep);

    if (index >= 0.0f && index < static_cast<float> (entry->texts.size()) && index == std::floor (index))
        return entry->texts.begin()[static_cast<size_t> (index)];

    return entry->otherText;
}

juce::String dcoEnvMod (float v)
{
    return juce::String (static_cast<int> (std::floor (127.0f * v + 0.5f)));
}

juce::String benderRange (float v)
{
    return juce::String (static_cast<int> (v)) + " Semitones";
}

juce::String numberOfVoices (float v)
{
    return fixed (10.0f * v, 2);
}

juce::String unisonoVoices (float v)
{
    if (v <= 0.001f)
        return "OFF";

    const int count = static_cast<int> (std::floor (4.0f * v + 3.5f));
    return count == 1 ? juce::String ("OFF") : juce::String (count);
}

juce::String dryWet (float v)
{
    return v == 0.0f ? juce::String ("OFF") : bipolar (v);
}

juce::String reverbDelay (float v)
{
    return juce::String (static_cast<int> (std::floor (1000.0f * v * v))) + " ms";
}

juce::String delayTime (float v, bool synced)
{
    if (synced)
    {
        float setting = v;
        return AudioUtils::getDelaySyncTimeAndText (&setting);
    }

    const float seconds = std::exp (2.9957323f * v) * 0.20842105f - 0.16842106f;
    return fixed (seconds, 2) + " s";
}

juce::String eqBellFreq (float v)
{
    const float hertz = 19980.0f * v * v * v * v + 20.0f;
    return juce::String (static_cast<int> (hertz)) + " Hz";
}

juce::String eqBellQ (float v)
{
    return fixed (std::exp (7.37776f * v) * 0.025f, 3);
}

juce::String eqBellGain (float v)
{
    return fixed (v, 2) + " dB";
}
} // namespace ParamTexts
