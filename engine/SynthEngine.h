// The sound engine: renders one stereo sample per call from the 12 voices and the global stages.
//
// The processor owns exactly one. The engine owns the settings block (ParamHelper), the voice
// manager with its voices, the arpeggiator, the master chain (high-pass and bass boost, DC
// offset remover, fixed filters, fade, chorus, bell equaliser, delay, reverb) and the master
// volume smoother. It listens to every parameter of both trees and turns each value into the
// settings block; it is the note sink of MIDI dispatch and MPE, the program selector of the
// MIDI side, and a timer that performs preset steps on the message thread.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/IProgramSelector.h"
#include "core/VekMpeInterface.h"
#include "engine/ParamHelper.h"

#include <atomic>
#include <memory>

class Params;
class IVekProcessorInterface;
class SysexHandler;
class VekMidiProcessorBase;
class VoiceManager;
class SynthVoice;
template <typename VoiceT>
class ArpSeqController;
class HighPassNew;
class StateVariableFilter;
class ParamChangeUtil;
class ChorusEngine;
class DelayEngine;
class ReverbEngine;
class VekFadeOutAndIn;
class DcOffsetCalculator;

class SynthEngine : private juce::AudioProcessorValueTreeState::Listener,
                    public VekMpeInterface,
                    public juce::Timer,
                    public IProgramSelector
{
public:
    // The system-exclusive handler may be null: parameter changes are then not sent out.
    SynthEngine (Params& params, IVekProcessorInterface& processor, SysexHandler* sysexHandler);
    ~SynthEngine() override;

    // Builds every owned object at 44100 Hz, registers the engine as listener of all 94
    // parameters and pushes their current values. The argument is not used.
    void initialize (VekMidiProcessorBase& midiProcessor);
    // The same without the MIDI side (benchmarks and tests drive the engine directly).
    void initialize();

    //==============================================================================
    // Audio thread.

    // Renders one sample into *left and *right (overwritten, not added to).
    void process (float* left, float* right) noexcept;
    // Once per block, after its last sample, on the block's numSamples samples: a block with
    // a sample that is not finite becomes silence and every global stage restarts
    // (restartGlobalStages), so a value gone wrong in one of them lasts no longer than the
    // block it appeared in.
    void finishBlock (float* left, float* right, int numSamples) noexcept;
    // Every stage of the master chain (high-pass or bass boost, DC offset remover, fixed
    // high-pass, chorus, bell equaliser, delay, reverb) starts again from silence at the
    // current rate. Never allocates.
    void restartGlobalStages() noexcept;
    // Re-tunes every stage and restarts the master chain from silence; a rate of 0 or less
    // counts as 44100. Never allocates: the buffers have room for every rate up to 192 kHz
    // from the start, and for the prepared rate.
    void setSampleRate (float sampleRate);

    //==============================================================================
    // Off the audio thread, while it does not render (the host's prepare): makes room in every
    // rate-sized buffer for the rate (allocating what it lacks) and re-tunes every stage to it,
    // so that the next block finds everything ready.
    void prepareToPlay (float sampleRate);

    // Note sink: to the arpeggiator while it runs, else to the voice manager.
    void setNoteOn (int channel, int note, float velocity) override;
    void setNoteOff (int note) override;
    bool isMono() override { return false; }

    // Polyphonic pressure: value is the pressure byte / 127; the second argument is unused.
    void setAftertouchValue (int note, int unused, float value);

    // Host tempo for the settings block, the global LFO, the arpeggiator clock and the delay,
    // each acting only when its own stored tempo differs. Block processing calls it whenever
    // the host's tempo changes, while the host plays as well as while it is stopped, so the
    // tempo-synced delay and the settings block follow tempo changes during playback.
    void followHostTempo (float bpm);

    // While the host plays, once per block: a synced global LFO takes its phase from the host
    // position (quarter notes), and an arpeggiator in "SYNC HOST" aligns its step clock to it
    // (only with a valid time signature; its tempo is taken either way).
    void followHostPosition (double bpm, double positionQuarters, bool timeSignatureValid) noexcept;

    // MIDI pitch wheel and modulation wheel (normalised 0..1, as their parameters) and the
    // hold pedal, applied at once (the audio thread's MIDI dispatch; the parameter listener
    // uses the same). applyHold leaves the voices' sustain to the audio thread's next sample;
    // applyHoldNow, on the audio thread, sets it before returning.
    void applyPitchWheel (float normalised) noexcept;
    void applyModulationWheel (float normalised) noexcept;
    void applyHold (bool on) noexcept;
    void applyHoldNow (bool on) noexcept;

    // All notes off (controller 123, and the processor's release of its resources): every voice
    // is reset at once and the arpeggiator forgets its keys and its step sequence.
    void allNotesOff() noexcept;

    //==============================================================================
    // Any thread that changes a parameter: newValue is the parameter's plain value.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // Message thread.
    void timerCallback() override;
    void selectPresetByNumber (int program) override;

    //==============================================================================
    // Read by the editor, the processor and the preset reader without a call.
    ParamHelper* getParamHelper() noexcept { return paramHelper.get(); }
    VoiceManager* getVoiceManager() noexcept { return voiceManager.get(); }

    std::unique_ptr<ArpSeqController<SynthVoice>> arpSeqController;
    std::unique_ptr<ParamHelper> paramHelper;
    std::unique_ptr<HighPassNew> highPassFilter;
    std::unique_ptr<StateVariableFilter> bassBoostFilterLeft, bassBoostFilterRight;
    std::unique_ptr<StateVariableFilter> bassBoostAltFilterLeft, bassBoostAltFilterRight;
    std::unique_ptr<VoiceManager> voiceManager;
    std::unique_ptr<ParamChangeUtil> volumeSmoother;
    std::unique_ptr<ChorusEngine> chorusEngine;
    std::unique_ptr<DelayEngine> delayEngine;
    std::unique_ptr<ReverbEngine> reverbEngine;
    std::unique_ptr<VekFadeOutAndIn> fadeOutAndIn;
    std::unique_ptr<StateVariableFilter> fixedFilterLeft, fixedFilterRight;
    std::unique_ptr<StateVariableFilter> eqFilterLeft, eqFilterRight;
    // The bell's settings as the parameters last set them; the audio thread moves them into
    // the two filters when `changed` is set.
    struct EqSettings
    {
        std::atomic<float> frequency { 1000.0f }, q { 1.4142135f }, gain { 0.0f };
        std::atomic<bool> changed { false };
    } eqSettings;
    // The settings the bell's filters run with. A new setting is reached by a glide (frequency
    // and Q on a log scale, gain in dB) over eqGlideSeconds, the coefficients recomputed every
    // eqControlInterval samples: a filter whose state built up under one setting and is then
    // read with coefficients of a far different one rings out in a burst.
    static constexpr float eqGlideSeconds = 0.01f;
    static constexpr int eqControlInterval = 8;
    struct EqGlide
    {
        float frequency = 1000.0f, q = 1.4142135f, gain = 0.0f;           // where the glide ends
        float logFrequency = 0.0f, logQ = 0.0f, currentGain = 0.0f;       // where it is now
        float stepLogFrequency = 0.0f, stepLogQ = 0.0f, stepGain = 0.0f;  // per control step
        int stepsLeft = 0;
        int countdown = 0;
        bool snap = true;  // the first settings after a (re)start are taken at once
    } eqGlide;
    Params& params;
    IVekProcessorInterface& processor;
    SysexHandler* sysexHandler;
    // The master filters may rest once their tails have died away (see masterFilters); off
    // only for tests that compare the shortcut with the full chain.
    bool masterFiltersMayRest = true;
    // Peak meters 0..1 for the editor's level meter.
    std::atomic<float> peakLeft { 0.0f }, peakRight { 0.0f };
    float meterDecay = 1.0f;
    std::atomic<int> presetStepDirection { 0 };
    // Master DC offset remover; held through a pointer so this header needs only its name.
    std::unique_ptr<DcOffsetCalculator> dcOffsetCalculator;
    float lastPresetDownValue = 0.0f, lastPresetUpValue = 0.0f;

    // The value the DCO envelope depth takes for a 0..1 setting (128 steps of about half a
    // semitone).
    static float dcoEnvelopeDepth (float setting) noexcept;
    // The individual-parameter message sent for sysex index n and value byte b.
    static juce::MidiMessage makeParameterSysex (int index, int valueByte);

private:
    void buildStages();
    void connectParameters();
    void sendParameterSysex (const juce::String& parameterID);
    // The display texts of the LFO rate and delay and the arpeggiator rate in the parameter set.
    void updateDisplayTexts();
    void displayTextsChanged();
    void updateEqFilters();
    void applyEqSettings() noexcept;
    void stepEqGlide() noexcept;
    void setEqFilters (float frequency, float q, float gain, bool active) noexcept;

    // Stages of the per-sample chain.
    void stepArpeggiator() noexcept;
    void renderVoices (float& left, float& right) noexcept;
    // The high-pass or bass boost, the DC offset remover (unless switched off) and the fixed
    // high-pass, in that order; nothing while they rest.
    void masterFilters (float& left, float& right) noexcept;
    void highPassOrBassBoost (float& left, float& right, int stage) noexcept;
    // Sets the states of every master filter and the bell to 0.
    void clearMasterFilters() noexcept;
    void removeDcOffset (float& left, float& right) noexcept;
    void fixedHighPass (float& left, float& right) noexcept;
    // Which of the filters above run, as one number.
    int masterFilterLayout() const noexcept;
    // When every state of the filters that run in the layout is below restLevel, sets them to 0
    // and returns true.
    bool settleMasterFilters (int layout) noexcept;
    float fadeGain() noexcept;
    void chorus (float& left, float& right) noexcept;
    void bellEq (float& left, float& right) noexcept;
    void delay (float& left, float& right) noexcept;
    void reverb (float& left, float& right) noexcept;
    float masterVolume() noexcept;
    void stepLfos() noexcept;
    void updateMeters (float left, float right) noexcept;

    float sampleRate = 44100.0f;
    bool listening = false;
    // The master filters rest while their states are 0 and silence comes in: silence then
    // comes out and the states stay 0, so they need not run. The layout they rest in (-1 while
    // they do not), and the samples until the states are looked at again while silence comes
    // in and they do not rest yet. States below restLevel (some 400 dB below full scale) count
    // as 0.
    int restingFilterLayout = -1;
    int filterRestCheckCountdown = 0;
    static constexpr int filterRestCheckInterval = 64;
    static constexpr float restLevel = 1.0e-20f;

    JUCE_DECLARE_NON_COPYABLE (SynthEngine)
};
