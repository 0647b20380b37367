/*
 * Builds the plug-in's two parameter trees and one index over both of them. The host tree holds
 * the automatable parameters, is attached to the processor and records into the undo history. The
 * second tree is attached to its own processor object and keeps no history. Every parameter passes
 * through setupParamFloat or setupParamInt, which attach its value text from ParamTexts, wrap it
 * so typed text is read back by that text's inverse, and register it by ID with a running sysex
 * index. The order of calls in the two layout functions therefore fixes those indices, and the
 * host layout runs first. After both trees exist, the constructor passes the parameters the host
 * tree owns to the undo grouping.
 */
#include "core/Params.h"

#include "core/ParamTexts.h"

#include <cmath>
#include <limits>

using namespace vek;

namespace
{
// Adapts a one-argument text function to JUCE's value-to-string signature; the maximum length JUCE
// passes is ignored, so texts are never shortened.
Params::ValueToText text (juce::String (*function) (float))
{
    return [function] (float v, int) { return function (v); };
}

// The ID becomes a juce::String once and is copied into the lambda; each call then searches
// ParamTexts' choice table by that ID.
Params::ValueToText choiceText (const char* parameterId)
{
    const juce::String id (parameterId);
    return [id] (float step, int) { return ParamTexts::choice (id, step); };
}

// A whole-number parameter that hosts see as steps. JUCE 7's AudioParameterInt counts its
// steps but does not call itself discrete, and JUCE's VST3 wrapper (like our CLAP layer)
// reports steps only for discrete parameters: a host would otherwise store values between
// the steps, which the parameter then snaps to something other than what the host shows.
class WholeNumberParameter final : public juce::AudioParameterInt, public ParamTexts::TextReader
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override { return true; }

    // Hosts that show the steps also type them: a step's own text (a choice name, say) reads
    // back as that step. A number reads as the step that shows the nearest number when every
    // step shows one ("16" for 16', "12" for 12 voices, "2" for 2 Octave), else as the step with
    // that number. Anything else names no step.
    std::optional<float> normalisedValueForText (const juce::String& text) const override
    {
        // Spaces around the typed text are ignored, and an empty text names no step rather than
        // the nearest one.
        const auto wanted = text.trim();
        if (wanted.isEmpty())
            return std::nullopt;

        const auto& range = getNormalisableRange();
        const juce::AudioProcessorParameter& asParameter = *this; // JUCE keeps the overrides private
        // Steps are the whole numbers from the range's start to its end, so Pulse Tune walks
        // -24..24.
        const auto first = (int) range.start;
        const auto last = (int) range.end;

        // First pass: an exact match with a step's own text wins at once. Meanwhile numericScale
        // stays true only while every step's text starts with a number and all of them share the
        // trailing text of the first, which becomes the unit. DCO Range shows 4', 8', 16', 32' and
        // so gets the unit "'", while Portamento Mode's OFF, ON, ALWAYS is not numeric.
        bool numericScale = true;
        juce::String unit;
        for (auto step = first; step <= last; ++step)
        {
            const auto shown = asParameter.getText (convertTo0to1 ((float) step), 1024).trim();
            if (shown.equalsIgnoreCase (wanted))
                return convertTo0to1 ((float) step);

            juce::String rest;
            numericScale = numericScale && ParamTexts::leadingNumber (shown, &rest).has_value()
                           && (step == first || rest == unit);
            unit = rest;
        }

        // The unit is accepted only on a numeric scale; a text that is not a single number once
        // that unit is dropped names no step.
        const auto number = ParamTexts::readNumber (wanted, numericScale && unit.isNotEmpty() ? unit.toRawUTF8() : nullptr);
        if (! number)
            return std::nullopt;

        // Second pass: picks the step whose shown number is nearest the typed one, or the step
        // number itself when the scale is not numeric. For DCO Range, typing 15 gives distances
        // 11, 7, 1, 17, so step 2 (16') wins. The strict comparison keeps the lower step on a tie,
        // and numbers beyond either end land on the first or last step.
        auto nearest = first;
        auto nearestDistance = std::numeric_limits<double>::infinity();
        for (auto step = first; step <= last; ++step)
        {
            // The dereference relies on the first pass, where a numeric scale means every step's
            // text held a readable number.
            const auto shownNumber = numericScale ? *ParamTexts::leadingNumber (asParameter.getText (convertTo0to1 ((float) step), 1024))
                                                  : (double) step;
            const auto distance = std::abs (shownNumber - *number);
            if (distance < nearestDistance)
            {
                nearest = step;
                nearestDistance = distance;
            }
        }
        return convertTo0to1 ((float) nearest);
    }

    // JUCE's VST3 and VST2 wrappers cannot refuse a typed text: one that names no step leaves
    // the parameter where it is.
    float getValueForText (const juce::String& text) const override
    {
        // Returns the current normalised value for an unreadable text, so JUCE stores no change.
        const juce::AudioProcessorParameter& asParameter = *this;
        return normalisedValueForTextOr (text, asParameter.getValue());
    }
};

// A float parameter whose typed texts are read by the inverse of its value text.
class ReadableFloatParameter final : public juce::AudioParameterFloat, public ParamTexts::TextReader
{
public:
    // The reader works in plain units; normalisedValueForText converts its result to 0..1.
    ReadableFloatParameter (const juce::ParameterID& parameterId, const juce::String& name,
                            juce::NormalisableRange<float> range, float defaultValue,
                            const juce::AudioParameterFloatAttributes& attributes, Params::TextToValue reader)
        : juce::AudioParameterFloat (parameterId, name, range, defaultValue, attributes),
          textToValue (std::move (reader))
    {
    }

    std::optional<float> normalisedValueForText (const juce::String& text) const override
    {
        if (const auto plain = textToValue (text))
            return convertTo0to1 (*plain); // clamps to the range
        return std::nullopt;
    }

    // As for the whole-number parameters: a text that names no value leaves this one as it is.
    float getValueForText (const juce::String& text) const override
    {
        const juce::AudioProcessorParameter& asParameter = *this;
        return normalisedValueForTextOr (text, asParameter.getValue());
    }

private:
    Params::TextToValue textToValue;
};

// A float parameter's text and its reading.
struct Texts
{
    // A set read function makes setupParamFloat build a ReadableFloatParameter instead of a plain
    // AudioParameterFloat.
    Params::ValueToText show;
    Params::TextToValue read;
};

Texts texts (juce::String (*show) (float), ParamTexts::Reading (*read) (const juce::String&))
{
    return { text (show), read };
}
} // namespace

Params::Params (juce::AudioProcessor& processor)
{
    // Keep the last 100 transactions undoable; older ones go once more than 100 units are
    // stored.
    undoManager.setMaxNumberOfStoredUnits (100, 100);
    midiMap.clearSlots();

    // Building this tree calls createParameterLayout, which registers each host parameter as it is
    // made; every change to these parameters goes through undoManager.
    hostTree = std::make_unique<juce::AudioProcessorValueTreeState> (
        processor, &undoManager, juce::Identifier ("VEK-Vornex"), createParameterLayout());

    dummyProcessor = std::make_unique<AudioProcessorDummy>();

    // This tree gets no undo manager, and its parameters are added to the separate dummy processor
    // rather than the host's processor, so the wheels, MIDI switches and the FX lock stay out of
    // the undo history.
    nonHostTree = std::make_unique<juce::AudioProcessorValueTreeState> (
        *dummyProcessor, nullptr, juce::Identifier ("VEK-Vornex No Host"), createParameterLayoutNoHost());

    programName = juce::String ("Startup");
    programPath = juce::String();

    juce::Array<juce::AudioProcessorParameter*> hostParameters;

    // The processor's list may hold other parameters; only those that the host tree returns for
    // their own ID, compared by pointer, are passed on for undo grouping.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (hostTree->getParameter (ranged->paramID) == ranged)
                hostParameters.add (parameter);

    // Created last, because it needs both the finished host tree and the collected parameter list.
    undoTransactions = std::make_unique<VekUndoTransactions> (*hostTree, undoManager, hostParameters);
}

Params::~Params()
{
    // Stop grouping before the trees and the undo history go.
    undoTransactions.reset();
}

juce::RangedAudioParameter* Params::getParameter (juce::String id)
{
    // juce::HashMap::operator[] gives a null pointer for an ID that was never registered, so
    // callers must check the result.
    return parameterMap[id];
}

void Params::refreshDisplayTextsIfStale()
{
    // exchange clears the flag and reports its old value in one step, so of several callers only
    // one sees it set and runs the refresh; the flag is cleared even when no refresh callback is
    // installed.
    if (displayTextsStale.exchange (false) && refreshDisplayTexts)
        refreshDisplayTexts();
}

float Params::getValue (juce::String id) const
{
    // The plain value in the parameter's own range, for example -24..24 for EQ Gain; an unknown ID
    // reads as 0, which the sync checks below take as unsynced.
    if (auto* parameter = parameterMap[id])
        return parameter->convertFrom0to1 (parameter->getValue());

    return 0.0f;
}

void Params::addListener (const juce::String& id, Listener* listener)
{
    // The host tree is asked first; an ID found in neither tree adds nothing.
    if (hostTree != nullptr && hostTree->getParameter (id) != nullptr)
        hostTree->addParameterListener (id, listener);
    else if (nonHostTree != nullptr && nonHostTree->getParameter (id) != nullptr)
        nonHostTree->addParameterListener (id, listener);
}

void Params::removeListeners (Listener* listener)
{
    // The listener is detached from every registered ID in both trees, not only where it was
    // added, so one call undoes any number of addListener calls.
    for (juce::HashMap<juce::String, juce::RangedAudioParameter*>::Iterator it (parameterMap); it.next();)
    {
        if (hostTree != nullptr)
            hostTree->removeParameterListener (it.getKey(), listener);

        if (nonHostTree != nullptr)
            nonHostTree->removeParameterListener (it.getKey(), listener);
    }
}

void Params::registerParameter (const juce::String& id, juce::RangedAudioParameter* parameter)
{
    parameterMap.set (id, parameter);

    // Indices follow registration order, one per call, and both maps are written together so an
    // index and its ID can each look up the other.
    const int sysexIndex = registrationCount - 1;
    sysexIndexById.set (id, sysexIndex);
    idBySysexIndex.set (sysexIndex, id);
    ++registrationCount;
}

void Params::setupParamFloat (Layout& layout, juce::String id, juce::String name,
                              float minimum, float maximum, float defaultValue,
                              ValueToText valueToText, bool meta, bool automatable,
                              TextToValue textToValue)
{
    // The meta and automatable flags are the only difference here between a host-tree parameter
    // (false, true) and one driven by the plug-in (true, false).
    auto attributes = juce::AudioParameterFloatAttributes().withMeta (meta).withAutomatable (automatable);

    // Without a text function, the parameter shows JUCE's default value text.
    if (valueToText)
        attributes = attributes.withStringFromValueFunction (std::move (valueToText));

    // Interval 0 and skew 1 make the range continuous and linear: a plain value maps to (v - min)
    // / (max - min), so 0 dB on -24..24 becomes 0.5.
    const juce::NormalisableRange<float> range (minimum, maximum, 0.0f, 1.0f);
    std::unique_ptr<juce::AudioParameterFloat> parameter;

    if (textToValue)
        parameter = std::make_unique<ReadableFloatParameter> (juce::ParameterID (id, 1), name, range, defaultValue,
                                                              attributes, std::move (textToValue));
    else
        parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, 1), name, range, defaultValue,
                                                                 attributes);

    // The raw pointer is taken before the move. Moving the unique_ptr does not move the parameter,
    // so the pointer in the map stays valid after the layout takes ownership.
    registerParameter (id, parameter.get());
    layout.add (std::move (parameter));
}

void Params::setupParamInt (Layout& layout, juce::String id, juce::String name,
                            int minimum, int maximum, int defaultValue,
                            ValueToText valueToText, bool meta, bool automatable)
{
    // Integer parameters are always WholeNumberParameter, so each reports itself discrete and
    // reads typed texts, whether or not it has a text function.
    auto attributes = juce::AudioParameterIntAttributes().withMeta (meta).withAutomatable (automatable);

    // The integer class hands its step as an int; the text functions all take floats.
    if (valueToText)
        attributes = attributes.withStringFromValueFunction (
            [function = std::move (valueToText)] (int step, int maximumLength)
            { return function (static_cast<float> (step), maximumLength); });

    auto parameter = std::make_unique<WholeNumberParameter> (
        juce::ParameterID (id, 1), name, minimum, maximum, defaultValue, attributes);

    registerParameter (id, parameter.get());
    layout.add (std::move (parameter));
}

Params::Layout Params::createParameterLayout()
{
    Layout layout;

    // Each shared Texts is copied into every parameter that uses it; the function pointers inside
    // hold no state.
    const auto tenths = texts (ParamTexts::tenths, ParamTexts::readTenths);
    const auto twoDecimals = texts (ParamTexts::twoDecimals, ParamTexts::readTwoDecimals);
    const auto centred = texts (ParamTexts::centred, ParamTexts::readCentred);
    const auto onOff = text (ParamTexts::onOff);
    const auto integer = text (ParamTexts::integer);

    // Every host parameter is non-meta and automatable; these two lambdas only fix those flags and
    // the layout.
    auto f = [&] (const char* id, const char* name, float minimum, float maximum, float defaultValue, const Texts& shown)
    { setupParamFloat (layout, id, name, minimum, maximum, defaultValue, shown.show, false, true, shown.read); };

    auto i = [&] (const char* id, const char* name, int minimum, int maximum, int defaultValue, ValueToText valueToText)
    { setupParamInt (layout, id, name, minimum, maximum, defaultValue, std::move (valueToText), false, true); };

    // Rates and the delay time read as note values while their sync switch is on. The switches
    // are read from their parameters, which hold their values atomically, so the text of any
    // value is right on any thread (the tempo changes no text: synced rates show note values).
    const auto lfoSynced = [this] { return getValue (paramLfoSync) >= 0.5f; };
    // Rounding makes the arpeggiator count as synced for SYNC and SYNC HOST (steps 1 and 2), and
    // as unsynced only for NO SYNC.
    const auto arpSynced = [this] { return std::floor (getValue (paramArpSyncMode) + 0.5f) != 0.0f; };
    const auto delaySynced = [this] { return getValue (paramDelaySync) > 0.5f; };

    // The value text and the reading check the same switch, so text typed while synced is read as
    // a note value, and otherwise as hertz.
    const Texts lfoRate { [lfoSynced] (float v, int) { return ParamTexts::lfoRate (v, lfoSynced()); },
                          [lfoSynced] (const juce::String& t) { return ParamTexts::readLfoRate (t, lfoSynced()); } };
    const Texts lfoDelay = texts (ParamTexts::lfoDelay, ParamTexts::readLfoDelay);
    const Texts arpRate { [arpSynced] (float v, int) { return ParamTexts::arpRate (v, arpSynced()); },
                          [arpSynced] (const juce::String& t) { return ParamTexts::readArpRate (t, arpSynced()); } };
    const Texts delayTime { [delaySynced] (float v, int) { return ParamTexts::delayTime (v, delaySynced()); },
                            [delaySynced] (const juce::String& t) { return ParamTexts::readDelayTime (t, delaySynced()); } };

    // The order below fixes each parameter's sysex index; inserting or moving a line renumbers
    // every parameter after it.
    f (paramVolume, "Volume", 0.0f, 1.0f, 0.5f, tenths);
    // Integer ranges must fit the choice lists: this list's texts start at step 1, so step 0 shows
    // Normal and steps 1..3 show the three listed texts.
    i (paramDcoEnvMode, "DCO Env. Mode", 0, 3, 0, choiceText (paramDcoEnvMode));
    i (paramVcfEnvMode, "VCF Env. Mode", 0, 3, 0, choiceText (paramVcfEnvMode));
    i (paramVcaEnvMode, "VCA Env. Mode", 0, 3, 0, choiceText (paramVcaEnvMode));
    i (paramDcoWavePulse, "DCO Wave Pulse", 0, 4, 0, choiceText (paramDcoWavePulse));
    i (paramDcoWaveSaw, "DCO Wave Saw", 0, 5, 1, choiceText (paramDcoWaveSaw));
    i (paramDcoWaveSub, "DCO Wave Sub", 0, 5, 0, choiceText (paramDcoWaveSub));
    i (paramDcoRange, "DCO Range", 0, 3, 1, choiceText (paramDcoRange));
    f (paramDcoSubLevel, "DCO Sub Level", 0.0f, 3.0f, 0.0f, twoDecimals);
    f (paramNoise, "DCO Noise", 0.0f, 3.0f, 0.0f, twoDecimals);
    i (paramHpfCutoff, "HPF Cutoff", 0, 3, 1, choiceText (paramHpfCutoff));
    i (paramDcoChorusSwitch, "Chorus Switch", 0, 1, 0, onOff);
    f (paramDcoLfoMod, "DCO LFO Mod", 0.0f, 1.0f, 0.0f, tenths);
    f (paramDcoEnvMod, "DCO ENV Mod", 0.0f, 1.0f, 0.0f, texts (ParamTexts::dcoEnvMod, ParamTexts::readDcoEnvMod));
    f (paramDcoAtMod, "DCO After Mod", 0.0f, 1.0f, 0.0f, tenths);
    f (paramDcoPwmDepth, "DCO PWM Dept", 0.0f, 1.0f, 0.0f, tenths);
    f (paramDcoPwmRate, "DCO PWM Rate", 0.0f, 1.0f, 0.5f, tenths);
    f (paramVcfCutoff, "VCF Cutoff", 0.0f, 1.0f, 1.0f, tenths);
    f (paramVcfResonance, "VCF Resonance", 0.0f, 1.0f, 0.0f, tenths);
    f (paramVcfLfoMod, "VCF LFO Mod", 0.0f, 1.0f, 0.0f, tenths);
    f (paramVcfEnvMod, "VCF ENV Mod", 0.0f, 1.0f, 0.0f, tenths);
    f (paramVcfKeyFollow, "VCF Key Follow", 0.0f, 1.0f, 0.0f, tenths);
    f (paramVcfAt, "VCF Aftertouch", 0.0f, 1.0f, 0.0f, tenths);
    f (paramVcaLevel, "VCA Level", 0.0f, 1.0f, 1.0f, tenths);
    f (paramVcaAt, "VCA Aftertouch", 0.0f, 1.0f, 0.0f, tenths);
    f (paramLfoRate, "LFO Rate", 0.0f, 1.0f, 0.5f, lfoRate);
    f (paramLfoDelay, "LFO Delay", 0.0f, 1.0f, 0.0f, lfoDelay);
    f (paramEnvAttackTime, "Attack Time", 0.0f, 1.0f, 0.0f, tenths);
    f (paramEnvAttackLevel, "Attack Level", 0.0f, 1.0f, 1.0f, tenths);
    f (paramEnvBreakTime, "Break Time", 0.0f, 1.0f, 0.0f, tenths);
    f (paramEnvBreakLevel, "Break Level", 0.0f, 1.0f, 1.0f, tenths);
    f (paramEnvDecayTime, "Decay Time", 0.0f, 1.0f, 0.0f, tenths);
    f (paramEnvSustainLevel, "Sustain Level", 0.0f, 1.0f, 1.0f, tenths);
    f (paramEnvReleaseTime, "Release Time", 0.0f, 1.0f, 0.0f, tenths);
    f (paramEnvKeyFollow, "ENV Key Follow", 0.0f, 1.0f, 0.0f, tenths);
    f (paramChorusRate, "Chorus Rate", 0.0f, 1.0f, 0.5f, tenths);
    // The default step 2 shows "2 Semitones".
    i (paramBenderRange, "Bender Range", 0, 12, 2, text (ParamTexts::benderRange));
    f (paramFineTune, "Master Fine Tune", 0.0f, 1.0f, 0.5f, texts (ParamTexts::bipolar, ParamTexts::readBipolar));
    f (paramModWheelVcfRange, "MOD VCF", 0.0f, 1.0f, 0.0f, tenths);
    f (paramModWheelDcoLfo, "MW DCO LFO", 0.0f, 1.0f, 0.1f, tenths);
    f (paramModWheelVcfLfo, "MW VCO LFO", 0.0f, 1.0f, 0.0f, tenths);
    // Stores steps 0..11; the default 5 shows 6 voices.
    i (paramNumberOfVoices, "Number of Voices", 0, 11, 5, text (ParamTexts::numberOfVoices));
    i (paramPortamentoMode, "Portamento Mode", 0, 2, 0, choiceText (paramPortamentoMode));
    f (paramPortamentoTime, "Portamento Time", 0.0f, 1.0f, 0.0f, tenths);
    // Step 5 has no text of its own in the list and shows Noise; Arp Mode's step 5 likewise shows
    // U&D II.
    i (paramLfoWaveform, "Lfo Waveform", 0, 5, 0, choiceText (paramLfoWaveform));
    i (paramLfoSync, "Lfo Sync", 0, 1, 0, onOff);
    i (paramLfoTrigger, "Lfo Trigger", 0, 1, 0, onOff);
    i (paramLfoInv, "Lfo Invert", 0, 1, 0, onOff);
    i (paramMtsEnabled, "Mts Enabled", 0, 1, 0, onOff);
    i (paramMpeEnabled, "Mpe Enabled", 0, 1, 0, onOff);
    i (paramSysexEnabled, "Sysex Enabled", 0, 1, 0, onOff);
    i (paramResonanceBoost, "Resonance Boost", 0, 2, 0, choiceText (paramResonanceBoost));
    i (paramBassBoostFrequency, "Bass Boost Frequency", 0, 1, 0, onOff);
    f (paramSpecialSawVolume, "Saw Volume", 0.0f, 1.0f, 1.0f, tenths);
    f (paramSpecialPulseVolume, "Pulse Volume", 0.0f, 1.0f, 1.0f, tenths);
    i (paramSpecialPulseSync, "Pulse Sync", 0, 1, 0, integer);
    i (paramSpecialPulseTune, "Pulse Tune", -24, 24, 0, integer);
    f (paramSpecialPulseFineTune, "Pulse FineTune", -1.0f, 1.0f, 0.0f, twoDecimals);
    f (paramSpecialPulseDcoEnv, "Pulse Dco Env", -1.0f, 1.0f, 0.0f, twoDecimals);
    f (paramSpecialPulseDcoLfo, "Pulse Dco Lfo", -1.0f, 1.0f, 0.0f, twoDecimals);
    // A continuous float whose text is OFF or a count from 3 to 7; readUnisonoVoices places a
    // typed count in the middle of the settings that show it.
    f (paramUnisonoVoices, "Unison Voices", 0.0f, 1.0f, 0.0f, texts (ParamTexts::unisonoVoices, ParamTexts::readUnisonoVoices));
    f (paramUnisonoDetune, "Unison Detune", 0.0f, 1.0f, 0.2f, twoDecimals);
    f (paramUnisonoSpread, "Unison Spread", 0.0f, 1.0f, 1.0f, twoDecimals);
    i (paramRoundRobinMode, "Round Robin", 0, 1, 0, onOff);
    i (paramOctave, "Octave", -2, 2, 0, integer);
    i (paramNoDcOffset, "No DC-Offset", 0, 1, 0, integer);
    f (paramArpRate, "Arp Rate", 0.0f, 1.0f, 0.5f, arpRate);
    i (paramArpRange, "Arp Range", 0, 3, 1, choiceText (paramArpRange));
    i (paramArpMode, "Arp Mode", 0, 5, 0, choiceText (paramArpMode));
    i (paramArpSyncMode, "Arp Sync Mode", 0, 2, 0, choiceText (paramArpSyncMode));
    // The default 0 shows OFF; any other value shows the bipolar mix.
    f (paramReverbDryWet, "FX Reverb Dry / Wet", 0.0f, 1.0f, 0.0f, texts (ParamTexts::dryWet, ParamTexts::readDryWet));
    f (paramReverbSize, "FX Reverb Size", 0.0f, 1.0f, 0.8f, tenths);
    f (paramReverbDelay, "FX Reverb Delay", 0.0f, 1.0f, 0.0f, texts (ParamTexts::reverbDelay, ParamTexts::readReverbDelay));
    f (paramReverbTone, "FX Reverb Tone", 0.0f, 1.0f, 0.3f, centred);
    f (paramDelayDryWet, "FX Delay Dry / Wet", 0.0f, 1.0f, 0.0f, texts (ParamTexts::dryWet, ParamTexts::readDryWet));
    // Delay Sync defaults to 1, so the delay time shows a note value from the start.
    f (paramDelayTime, "FX Delay Time", 0.0f, 1.0f, 0.3f, delayTime);
    i (paramDelaySync, "FX Delay Sync", 0, 1, 1, onOff);
    f (paramDelaySpread, "FX Delay Spread", 0.0f, 1.0f, 0.5f, centred);
    f (paramDelayTone, "FX Delay Tone", 0.0f, 1.0f, 0.5f, centred);
    f (paramDelayFeedback, "FX Delay Feedback", 0.0f, 1.0f, 0.2f, tenths);
    f (paramEqBellFreq, "EQ Freq", 0.0f, 1.0f, 0.5f, texts (ParamTexts::eqBellFreq, ParamTexts::readEqBellFreq));
    f (paramEqBellQ, "EQ Q", 0.0f, 1.0f, 0.5f, texts (ParamTexts::eqBellQ, ParamTexts::readEqBellQ));
    // The only host float whose range goes beyond 0..1; its text shows the plain value in dB.
    f (paramEqBellGain, "EQ Gain", -24.0f, 24.0f, 0.0f, texts (ParamTexts::eqBellGain, ParamTexts::readEqBellGain));
    i (paramPortamentoTimeMode, "Portamento Time Mode", 0, 1, 0, onOff);
    i (paramPortamentoChordOriginalMode, "Chord Original Mono Mode", 0, 1, 0, onOff);

    return layout;
}

Params::Layout Params::createParameterLayoutNoHost()
{
    Layout layout;

    // Driven by the plug-in itself (MIDI, editor, presets): meta and not automatable, except
    // the FX lock, which behaves like a host parameter.
    setupParamFloat (layout, paramPitchWheel, "pitch wheel", 0.0f, 1.0f, 0.5f, text (ParamTexts::wheelOffset), true, false,
                     ParamTexts::readWheelOffset);
    setupParamFloat (layout, paramModulationWheel, "modulation wheel", 0.0f, 1.0f, 0.0f, text (ParamTexts::twoDecimals), true, false,
                     ParamTexts::readTwoDecimals);
    // Without a text function these parameters show JUCE's default text. Integers still read typed
    // steps through WholeNumberParameter, while preset up and down, which have no reader, are
    // plain AudioParameterFloat.
    setupParamInt (layout, paramHold, "hold", 0, 1, 0, nullptr, true, false);
    setupParamFloat (layout, paramPresetUp, "preset up", 0.0f, 1.0f, 0.0f, nullptr, true, false);
    setupParamFloat (layout, paramPresetDown, "preset down", 0.0f, 1.0f, 0.0f, nullptr, true, false);
    // FX Lock is automatable and non-meta like a host parameter, yet it lives in this tree,
    // outside the undo history.
    setupParamInt (layout, paramFxLock, "FX Lock", 0, 1, 0, text (ParamTexts::onOff), false, true);
    setupParamInt (layout, paramMidiLearn, "Midi Learn", 0, 1, 0, nullptr, true, false);
    setupParamInt (layout, paramMidiClear, "Midi Clear", 0, 1, 0, nullptr, true, false);
    setupParamInt (layout, paramMidiLock, "Midi Lock", 0, 1, 0, nullptr, true, false);

    return layout;
}
