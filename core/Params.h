// The plug-in's parameter set: the host tree "VEK-Vornex" with the 85 parameters the host
// lists and automates, the non-host tree "VEK-Vornex No Host" with the 9 parameters only the
// plug-in drives, one lookup by ID for both, the system-exclusive index maps, the host tree's
// undo history, the MIDI-learn table, the display texts the engine keeps current, and the
// current program's name, path and catalogue data.
//
// Values inside the plug-in are plain values in each parameter's own range; only the host
// and the control attachments see normalised values. IDs are case-sensitive.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include "core/AudioProcessorDummy.h"
#include "core/ITreeStateWrapper.h"
#include "core/PresetData.h"
#include "core/VekConstants.h"
#include "core/VekMidiMap.h"
#include "core/VekSharedText.h"
#include "core/VekUndoTransactions.h"

class Params : public ITreeStateWrapper
{
public:
    using ValueToText = std::function<juce::String (float value, int maximumLength)>;
    // The plain value a typed text names (the parameter clamps it to its range), or nothing
    // for a text that names no value.
    using TextToValue = std::function<std::optional<float> (const juce::String& text)>;
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using Listener = juce::AudioProcessorValueTreeState::Listener;

    // Builds both trees; the host parameters end up owned by `processor`, which must outlive
    // this object.
    explicit Params (juce::AudioProcessor& processor);
    ~Params();

    // The parameter of either tree with exactly this ID, or null (also for "" and "ModSense").
    juce::RangedAudioParameter* getParameter (juce::String id) override;

    // Current plain value of the parameter with this ID (an integer parameter's step as a
    // float, eqBellGain in dB). 0 for an ID that names no parameter.
    float getValue (juce::String id) const;

    // Registers `listener` for the parameter with this ID on whichever tree holds it;
    // nothing happens for an unknown ID.
    void addListener (const juce::String& id, Listener* listener);

    // Removes `listener` from every parameter of both trees.
    void removeListeners (Listener* listener);

    // Adds one parameter to `layout` and registers it in the lookup and the sysex index maps.
    // A float parameter given `textToValue` reads typed texts with it; a text it names no
    // value for leaves the parameter where it is. Whole-number parameters read their step
    // texts and numbers on their shown scale themselves.
    void setupParamFloat (Layout& layout, juce::String id, juce::String name,
                          float minimum, float maximum, float defaultValue,
                          ValueToText valueToText, bool meta, bool automatable,
                          TextToValue textToValue = {});
    void setupParamInt (Layout& layout, juce::String id, juce::String name,
                        int minimum, int maximum, int defaultValue,
                        ValueToText valueToText, bool meta, bool automatable);

    // The 85 host parameters in host order, and the 9 non-host parameters.
    Layout createParameterLayout();
    Layout createParameterLayoutNoHost();

    //==============================================================================
    // Fields, declared in construction order (destroyed in reverse).

    // Holds the non-host tree's parameters; destroyed last, after that tree.
    std::unique_ptr<AudioProcessorDummy> dummyProcessor;
    // Catalogue data of the preset loaded last: written by preset loads on the message thread,
    // read by state saves on any thread.
    SharedPresetData presetData;
    // ID -> parameter of both trees (non-owning). Filled during construction, read-only after.
    juce::HashMap<juce::String, juce::RangedAudioParameter*> parameterMap { 101 };
    // ID -> sysex index (registration position minus one: "Volume" -1, "DcoEnvMode" 0,
    // "BenderRange" 35, other host parameters 36..83, non-host parameters 84..92), and back.
    juce::HashMap<juce::String, int> sysexIndexById { 101 };
    juce::HashMap<int, juce::String> idBySysexIndex { 101 };
    int registrationCount = 0;
    // Undo history of the host tree: at most 100 transactions are kept.
    juce::UndoManager undoManager;
    std::unique_ptr<juce::AudioProcessorValueTreeState> hostTree;
    std::unique_ptr<juce::AudioProcessorValueTreeState> nonHostTree;
    // Display texts of the engine's current LFO rate, LFO delay and arpeggiator rate, written
    // by the engine on whatever thread changed the parameter. The value texts of "arprate",
    // "LfoRate" and "LfoDelay" make the same texts from the value asked for and the current
    // sync switches.
    VekSharedText arpRateText;
    VekSharedText lfoRateText;
    VekSharedText lfoDelayText;
    // Set when a change made while rendering a block left the three texts behind (making a text
    // allocates); the next reader of one of them then has them rewritten by the engine's
    // refreshDisplayTexts first.
    std::atomic<bool> displayTextsStale { false };
    std::function<void()> refreshDisplayTexts;
    void refreshDisplayTextsIfStale();
    // Current program name ("Startup" at first) and preset file path; written on the message
    // thread and, by a system-exclusive import, on the audio thread.
    VekSharedText programName;
    VekSharedText programPath;
    // MIDI-learn table.
    VekMidiMap midiMap;
    // Groups the host tree's undo history into one transaction per change or gesture.
    std::unique_ptr<VekUndoTransactions> undoTransactions;

private:
    void registerParameter (const juce::String& id, juce::RangedAudioParameter* parameter);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Params)
};
