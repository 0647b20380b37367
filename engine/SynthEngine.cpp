/*
 * Renders the synthesizer's stereo output one sample at a time and keeps its settings in step with
 * the parameter trees. initialize builds every stage, sets a 44100 Hz rate, then registers as
 * listener on each parameter and pushes its current value through parameterChanged.
 * parameterChanged turns raw values into fields of the shared ParamHelper block, the LFO handler,
 * the arpeggiator, or the atomic bell settings that the audio thread reads. Each process call runs
 * the arpeggiator, voices, master filters, fade, chorus, bell equaliser, delay, reverb and
 * smoothed volume, then steps the LFOs and meters. finishBlock zeroes any block holding a
 * non-finite sample and restarts the global stages.
 */
#include "engine/SynthEngine.h"

#include "core/ChangePresetUtil.h"
#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekMidiProcessorBase.h"
#include "engine/arp/ArpSeqController.h"
#include "engine/common/BufferRates.h"
#include "engine/common/ParamChangeUtil.h"
#include "engine/effects/ChorusEngine.h"
#include "engine/effects/DelayEngine.h"
#include "engine/effects/HighPassNew.h"
#include "engine/effects/ReverbEngine.h"
#include "engine/effects/StateVariableFilter.h"
#include "engine/effects/VekFadeOutAndIn.h"
#include "engine/filters/DcOffsetCalculator.h"
#include "engine/modulators/Envelope.h"
#include "engine/modulators/LfoHandler.h"
#include "engine/voice/BlepCreator.h"
#include "engine/voice/VoiceManager.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "core/SysexHandler.h"
#include "core/VekDirectMidiOutput.h"

namespace
{
// Rows of the parameter mapping. "hold" has two parts (the voices' sustain, then the
// arpeggiator's latch) that run in this order.
enum class Row
{
    Volume, PortamentoMode, PortamentoTime, PortamentoTimeMode, PortamentoChordOriginalMode,
    NumberOfVoices, Octave, NoDcOffset, MtsEnabled, DcoWaveSaw, DcoWavePulse, DcoPwmRate,
    DcoPwmDepth, DcoWaveSub, DcoSubLevel, MasterFineTune, ResonanceBoost, ResonanceBoostFrequency,
    DcoRange, Noise, VcfCutoff, VcfResonance, VcfKeyFollow, VcfEnvMod, VcfEnvMode, SysexEnabled,
    DcoLfoMod, VcfLfoMod, EnvKeyFollow, VcfAftertouch, HpfCutoff, EnvAttackTime, EnvAttackLevel,
    EnvBreakTime, EnvBreakLevel, EnvDecayTime, EnvSustainLevel, EnvReleaseTime, VcaEnvMode,
    VcaLevel, VcaAftertouch, DcoEnvMode, DcoEnvMod, DcoAtMod, SpecialPulseDcoEnv,
    SpecialPulseDcoLfo, SpecialPulseTune, SpecialPulseFineTune, SpecialPulseSync,
    SpecialSawVolume, SpecialPulseVolume, MpeEnabled, PitchWheel, ModulationWheel, BenderRange,
    ModWheelDcoLfo, ModWheelVcfRange, ModWheelVcfLfo, UnisonoVoices, UnisonoDetune,
    UnisonoSpread, LfoRate, LfoDelay, LfoTrigger, LfoInvert, LfoSync, LfoWaveform, EqBellFreq,
    EqBellQ, EqBellGain, RoundRobin, FxLock, Hold, DcoChorusSwitch, ChorusRate, PresetUp,
    PresetDown, MidiLearn, MidiClear, MidiLock, ArpMode, ArpRange, ArpRate, ArpSyncMode
};

// ID -> row, built once. Looking an ID up allocates nothing: juce::String keeps its text as
// UTF-8, so the view points straight at it.
const std::unordered_map<std::string_view, Row>& mappingRows()
{
    // A function-local static is built on the first call, and C++ runs that build once even if
    // listeners on several threads arrive together. The keys are views of the vek::param
    // constants, so those strings must outlive the map.
    static const std::unordered_map<std::string_view, Row> rows {
        { vek::paramVolume, Row::Volume },
        { vek::paramPortamentoMode, Row::PortamentoMode },
        { vek::paramPortamentoTime, Row::PortamentoTime },
        { vek::paramPortamentoTimeMode, Row::PortamentoTimeMode },
        { vek::paramPortamentoChordOriginalMode, Row::PortamentoChordOriginalMode },
        { vek::paramNumberOfVoices, Row::NumberOfVoices },
        { vek::paramOctave, Row::Octave },
        { vek::paramNoDcOffset, Row::NoDcOffset },
        { vek::paramMtsEnabled, Row::MtsEnabled },
        { vek::paramDcoWaveSaw, Row::DcoWaveSaw },
        { vek::paramDcoWavePulse, Row::DcoWavePulse },
        { vek::paramDcoPwmRate, Row::DcoPwmRate },
        { vek::paramDcoPwmDepth, Row::DcoPwmDepth },
        { vek::paramDcoWaveSub, Row::DcoWaveSub },
        { vek::paramDcoSubLevel, Row::DcoSubLevel },
        { vek::paramFineTune, Row::MasterFineTune },
        { vek::paramResonanceBoost, Row::ResonanceBoost },
        { vek::paramBassBoostFrequency, Row::ResonanceBoostFrequency },
        { vek::paramDcoRange, Row::DcoRange },
        { vek::paramNoise, Row::Noise },
        { vek::paramVcfCutoff, Row::VcfCutoff },
        { vek::paramVcfResonance, Row::VcfResonance },
        { vek::paramVcfKeyFollow, Row::VcfKeyFollow },
        { vek::paramVcfEnvMod, Row::VcfEnvMod },
        { vek::paramVcfEnvMode, Row::VcfEnvMode },
        { vek::paramSysexEnabled, Row::SysexEnabled },
        { vek::paramDcoLfoMod, Row::DcoLfoMod },
        { vek::paramVcfLfoMod, Row::VcfLfoMod },
        { vek::paramEnvKeyFollow, Row::EnvKeyFollow },
        { vek::paramVcfAt, Row::VcfAftertouch },
        { vek::paramHpfCutoff, Row::HpfCutoff },
        { vek::paramEnvAttackTime, Row::EnvAttackTime },
        { vek::paramEnvAttackLevel, Row::EnvAttackLevel },
        { vek::paramEnvBreakTime, Row::EnvBreakTime },
        { vek::paramEnvBreakLevel, Row::EnvBreakLevel },
        { vek::paramEnvDecayTime, Row::EnvDecayTime },
        { vek::paramEnvSustainLevel, Row::EnvSustainLevel },
        { vek::paramEnvReleaseTime, Row::EnvReleaseTime },
        { vek::paramVcaEnvMode, Row::VcaEnvMode },
        { vek::paramVcaLevel, Row::VcaLevel },
        { vek::paramVcaAt, Row::VcaAftertouch },
        { vek::paramDcoEnvMode, Row::DcoEnvMode },
        { vek::paramDcoEnvMod, Row::DcoEnvMod },
        { vek::paramDcoAtMod, Row::DcoAtMod },
        { vek::paramSpecialPulseDcoEnv, Row::SpecialPulseDcoEnv },
        { vek::paramSpecialPulseDcoLfo, Row::SpecialPulseDcoLfo },
        { vek::paramSpecialPulseTune, Row::SpecialPulseTune },
        { vek::paramSpecialPulseFineTune, Row::SpecialPulseFineTune },
        { vek::paramSpecialPulseSync, Row::SpecialPulseSync },
        { vek::paramSpecialSawVolume, Row::SpecialSawVolume },
        { vek::paramSpecialPulseVolume, Row::SpecialPulseVolume },
        { vek::paramMpeEnabled, Row::MpeEnabled },
        { vek::paramPitchWheel, Row::PitchWheel },
        { vek::paramModulationWheel, Row::ModulationWheel },
        { vek::paramBenderRange, Row::BenderRange },
        { vek::paramModWheelDcoLfo, Row::ModWheelDcoLfo },
        { vek::paramModWheelVcfRange, Row::ModWheelVcfRange },
        { vek::paramModWheelVcfLfo, Row::ModWheelVcfLfo },
        { vek::paramUnisonoVoices, Row::UnisonoVoices },
        { vek::paramUnisonoDetune, Row::UnisonoDetune },
        { vek::paramUnisonoSpread, Row::UnisonoSpread },
        { vek::paramLfoRate, Row::LfoRate },
        { vek::paramLfoDelay, Row::LfoDelay },
        { vek::paramLfoTrigger, Row::LfoTrigger },
        { vek::paramLfoInv, Row::LfoInvert },
        { vek::paramLfoSync, Row::LfoSync },
        { vek::paramLfoWaveform, Row::LfoWaveform },
        { vek::paramEqBellFreq, Row::EqBellFreq },
        { vek::paramEqBellQ, Row::EqBellQ },
        { vek::paramEqBellGain, Row::EqBellGain },
        { vek::paramRoundRobinMode, Row::RoundRobin },
        { vek::paramFxLock, Row::FxLock },
        { vek::paramHold, Row::Hold },
        { vek::paramDcoChorusSwitch, Row::DcoChorusSwitch },
        { vek::paramChorusRate, Row::ChorusRate },
        { vek::paramPresetUp, Row::PresetUp },
        { vek::paramPresetDown, Row::PresetDown },
        { vek::paramMidiLearn, Row::MidiLearn },
        { vek::paramMidiClear, Row::MidiClear },
        { vek::paramMidiLock, Row::MidiLock },
        { vek::paramArpMode, Row::ArpMode },
        { vek::paramArpRange, Row::ArpRange },
        { vek::paramArpRate, Row::ArpRate },
        { vek::paramArpSyncMode, Row::ArpSyncMode },
    };
    return rows;
}

// The DCO envelope depth in semitones for index 0..127: half-semitone steps, one per four
// indices up to 64, per two up to 95, then one per index.
constexpr double dcoEnvelopeTable[128] = {
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.489, 0.489, 0.489, 0.489,
    0.9878, 0.9878, 0.9878, 0.9878,
    1.489, 1.489, 1.489, 1.489,
    1.9868, 1.9868, 1.9868, 1.9868,
    2.4857, 2.4857, 2.4857, 2.4857,
    2.9862, 2.9862, 2.9862, 2.9862,
    3.4915, 3.4915, 3.4915, 3.4915,
    3.992, 3.992, 3.992, 3.992,
    4.4919, 4.4919, 4.4919, 4.4919,
    4.9868, 4.9868, 4.9868, 4.9868,
    5.4897, 5.4897, 5.4897, 5.4897,
    5.9905, 5.9905, 5.9905, 5.9905,
    6.49, 6.49, 6.49, 6.49,
    6.9908, 6.9908, 6.9908, 6.9908,
    7.493, 7.493, 7.493,
    7.9926, 7.9926,
    8.4922, 8.4922,
    8.9887, 8.9887,
    9.4915, 9.4915,
    9.9908, 9.9908,
    10.4918, 10.4918,
    10.9909, 10.9909,
    11.4918, 11.4918,
    11.99, 11.99,
    12.4918, 12.4918,
    12.9989, 12.9989,
    13.4918, 13.4918,
    13.9895, 13.9895,
    14.4912, 14.4912,
    14.9906, 14.9906,
    15.4918, 15.9914, 16.4915, 16.9907, 17.4916, 17.9908, 18.4919, 18.9902, 19.4931, 19.99,
    20.4924, 20.9967, 21.4938, 21.9927, 22.4935, 22.9966, 23.4936, 23.9919, 24.4942, 24.9913,
    25.4935, 25.9907, 26.4925, 26.9977, 27.4931, 27.9968, 28.4939, 28.9962, 29.4932, 29.9963,
    30.993, 31.4937, 31.4937,
};

// isOn treats 0.5 and above as on, so a toggle's 0 or 1 gives false or true, and a value such as
// 0.49 counts as off.
inline bool isOn (float v) noexcept { return v >= 0.5f; }
// whole truncates toward zero, so a choice value of 2.99 gives index 2 and -0.7 gives 0. rounded
// uses floor(v + 0.5), so 2.5 gives 3.
inline int whole (float v) noexcept { return (int) v; }
inline int rounded (float v) noexcept { return (int) std::floor (v + 0.5f); }

// The nine parameters that live on the non-host tree.
bool isNonHostParameter (const juce::String& id)
{
    // Compares the juce::String against each of the nine C strings in turn. In this file it is
    // called once per ID, from connectParameters.
    for (auto* nonHost : { vek::paramPitchWheel, vek::paramModulationWheel, vek::paramHold, vek::paramFxLock,
                           vek::paramMidiLearn, vek::paramMidiClear, vek::paramMidiLock, vek::paramPresetUp,
                           vek::paramPresetDown })
        if (id == nonHost)
            return true;
    return false;
}
} // namespace

//==============================================================================
SynthEngine::SynthEngine (Params& p, IVekProcessorInterface& proc, SysexHandler* sysex)
    : params (p), processor (proc), sysexHandler (sysex)
{
}

// The display callback is cleared first, so the parameters can no longer call updateDisplayTexts
// on an engine being torn down.
SynthEngine::~SynthEngine()
{
    params.refreshDisplayTexts = nullptr;
    // Listeners are removed only if connectParameters registered at least one.
    if (listening)
        params.removeListeners (this);
    // A pending preset step from PresetUp or PresetDown is cancelled here, so timerCallback cannot
    // run after destruction.
    stopTimer();
    // The members then go in reverse order: DC offset remover, filters, fade, reverb, delay,
    // chorus, smoother, voices, bass boost, high-pass, the settings block, the arpeggiator.
}

float SynthEngine::dcoEnvelopeDepth (float setting) noexcept
{
    // Maps the 0..1 setting to a table index and clamps it to 0..127. For example, 0.5 gives
    // floor(63.5 + 0.5) = 64, which reads 7.493 semitones. A setting of 1.2 clamps to index 127.
    const int index = juce::jlimit (0, 127, (int) std::floor (127.0f * setting + 0.5f));
    return (float) dcoEnvelopeTable[index];
}

juce::MidiMessage SynthEngine::makeParameterSysex (int index, int valueByte)
{
    // A fixed header is followed by the index and the value, each masked to 7 bits so neither can
    // look like a MIDI status byte. 0xF7 ends the message. For example, index 130 is sent as 2 and
    // value 200 as 72.
    const juce::uint8 bytes[] = { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01,
                                  (juce::uint8) (index & 0x7F), (juce::uint8) (valueByte & 0x7F), 0xF7 };
    return juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0);
}

//==============================================================================
void SynthEngine::initialize (VekMidiProcessorBase&)
{
    // The processor argument is ignored; setup is the same as the plain overload.
    initialize();
}

void SynthEngine::initialize()
{
    // The stages must exist before setSampleRate configures them. Parameters are connected last
    // because parameterChanged dereferences paramHelper, its LFO handler and arpSeqController.
    buildStages();
    setSampleRate (44100.0f);
    connectParameters();
}

void SynthEngine::buildStages()
{
    // 1-6: the settings block with everything it owns.
    auto settings = std::make_unique<ParamHelper>();
    // The settings block is filled completely before it is moved into paramHelper, so nothing
    // below sees a half-built block.
    settings->voiceTunings.reset (new VoiceTuningHandler());
    settings->midiOutput.reset (new VekDirectMidiOutput());
    settings->blepCreator.reset (new BlepCreator());
    settings->lfoHandler.reset (new LfoHandler());
    settings->hostTempo = 120.0f;
    settings->MpeEnabled = false;
    paramHelper = std::move (settings);
    // ph refers to the block now owned by paramHelper; the voice pool is handed this object.
    auto& ph = *paramHelper;

    // 7: the voice pool.
    voiceManager.reset (new VoiceManager (ph));

    // 8: master volume smoother (1000 samples at 44100 Hz).
    volumeSmoother.reset (new ParamChangeUtil (1000.0f, 44100.0f));

    // 9: fixed 0.8 Hz high-pass and the bell equaliser.
    auto makeFilter = [] (StateVariableFilter::FLT_TYPE type, float frequency, float q, float gain) {
        auto* f = new StateVariableFilter();
        // Gain 1.0 gives A and sqrtA of 1. Both fields are set before setup runs for the filter
        // type, frequency and Q.
        f->coefficients.A = gain;
        f->coefficients.sqrtA = std::sqrt (gain);
        f->setup (type, frequency, q, 44100.0f);
        return f;
    };
    fixedFilterLeft.reset (makeFilter (StateVariableFilter::HIGHPASS, 0.8f, 1.4142135f, 1.0f));
    fixedFilterRight.reset (makeFilter (StateVariableFilter::HIGHPASS, 0.8f, 1.4142135f, 1.0f));
    eqFilterLeft.reset (makeFilter (StateVariableFilter::BELL, 1000.0f, 1.4142135f, 1.0f));
    eqFilterRight.reset (makeFilter (StateVariableFilter::BELL, 1000.0f, 1.4142135f, 1.0f));

    // 10-13: chorus, delay, reverb, fade.
    chorusEngine.reset (new ChorusEngine());
    // The chorus, and the reverb below, are set up at 44100 Hz here; setSampleRate and
    // prepareToPlay set them up again at the host's rate.
    chorusEngine->setUpChorus (44100.0f);
    delayEngine.reset (new DelayEngine (params));
    reverbEngine.reset (new ReverbEngine (&params));
    reverbEngine->initialize (44100.0f);
    // Each reverb parameter ID is registered with the reverb engine, which also takes its default
    // value.
    for (auto* id : { vek::paramReverbDryWet, vek::paramReverbDelay, vek::paramReverbSize, vek::paramReverbTone })
        reverbEngine->registerAndSetDefaultValue (id);
    fadeOutAndIn.reset (new VekFadeOutAndIn());

    // 14: high-pass and the two bass boost pairs (+6 dB).
    highPassFilter.reset (new HighPassNew());
    // This one linear gain is used by both bass boost pairs, the 400 Hz low shelf and the 80 Hz
    // bell.
    constexpr float plus6dB = 1.4125376f;
    bassBoostFilterLeft.reset (makeFilter (StateVariableFilter::LOWSHELF, 400.0f, 0.6f, plus6dB));
    bassBoostFilterRight.reset (makeFilter (StateVariableFilter::LOWSHELF, 400.0f, 0.6f, plus6dB));
    bassBoostAltFilterLeft.reset (makeFilter (StateVariableFilter::BELL, 80.0f, 0.76f, plus6dB));
    bassBoostAltFilterRight.reset (makeFilter (StateVariableFilter::BELL, 80.0f, 0.76f, plus6dB));

    // 15: the arpeggiator, driving the voice manager.
    arpSeqController.reset (new ArpSeqController<SynthVoice> (*voiceManager));

    // The DC offset remover is built last. removeDcOffset, clearMasterFilters and
    // settleMasterFilters dereference it, and so do the other stage pointers, with no null check.
    dcOffsetCalculator.reset (new DcOffsetCalculator());
}

void SynthEngine::connectParameters()
{
    // The lambda captures this; the destructor sets it back to nullptr.
    params.refreshDisplayTexts = [this] { updateDisplayTexts(); };
    // Register first for every ID, then push its current value through the mapping.
    for (juce::HashMap<juce::String, juce::RangedAudioParameter*>::Iterator it (params.parameterMap); it.next();)
    {
        // Each ID is registered on the tree that holds it: the nine IDs named in
        // isNonHostParameter go to the non-host tree, every other ID to the host tree.
        const juce::String id = it.getKey();
        auto& tree = isNonHostParameter (id) ? *params.nonHostTree : *params.hostTree;
        tree.addParameterListener (id, this);
        // Set on the first registration, so the destructor knows listeners must be removed.
        listening = true;
        // The current value is pushed at once, so the engine matches the stored parameters before
        // any audio is rendered. IDs come in the HashMap's iteration order, and each push can also
        // send SysEx and set the MIDI learn target.
        parameterChanged (id, params.getValue (id));
    }
}

//==============================================================================
void SynthEngine::setSampleRate (float fs)
{
    // Zero, negative or NaN rates (NaN fails the > test) fall back to 44100.
    const float r = fs > 0.0f ? fs : 44100.0f;
    sampleRate = r;

    for (auto* f : { fixedFilterLeft.get(), fixedFilterRight.get(), eqFilterLeft.get(), eqFilterRight.get() })
        if (f != nullptr)
            f->setSampleRate (r);
    if (paramHelper && paramHelper->lfoHandler)
        paramHelper->lfoHandler->setSampleRate (r);
    if (paramHelper)
        paramHelper->pwmLfo.setSampleRate (r);
    if (voiceManager)
        voiceManager->setSampleRate (r);
    if (volumeSmoother)
        volumeSmoother->setSampleRate (r);
    if (chorusEngine)
        chorusEngine->setUpChorus (r);
    if (delayEngine)
        delayEngine->setSampleRate (r);
    if (reverbEngine)
        reverbEngine->initialize (r);
    if (fadeOutAndIn)
        fadeOutAndIn->setSampleRate (r);
    // Each sample the peak is multiplied by 1 - 2/r. At 48000 Hz that factor is 0.9999583, so an
    // untouched peak falls to about e^-2 (0.135 of its level) in one second. The 0.999999 cap only
    // matters above 2 MHz.
    meterDecay = std::min (1.0f - 2.0f / r, 0.999999f);
    // A prepared engine starts at the bell's settings; the next sample takes them.
    eqGlide.snap = true;
    // Setting the flag makes the audio thread recompute the bell coefficients at its next sample,
    // using the new sampleRate.
    eqSettings.changed = true;
    if (dcOffsetCalculator)
        dcOffsetCalculator->setSampleRate (r);
    if (highPassFilter)
        highPassFilter->setSampleRate (r);
    for (auto* f : { bassBoostFilterLeft.get(), bassBoostFilterRight.get(), bassBoostAltFilterLeft.get(), bassBoostAltFilterRight.get() })
        if (f != nullptr)
            f->setSampleRate (r);
    if (arpSeqController)
        arpSeqController->setSampleRate (r);
    // The chorus, delay and reverb restarted empty above; the filters keep their states
    // through a new tuning, and a state carried over from another rate (or gone wrong at it)
    // must not be heard at this one.
    clearMasterFilters();
}

void SynthEngine::clearMasterFilters() noexcept
{
    for (auto* f : { fixedFilterLeft.get(), fixedFilterRight.get(), eqFilterLeft.get(), eqFilterRight.get(),
                     bassBoostFilterLeft.get(), bassBoostFilterRight.get(), bassBoostAltFilterLeft.get(), bassBoostAltFilterRight.get() })
        if (f != nullptr)
            f->reset();
    if (highPassFilter)
        highPassFilter->reset();
    // Only the DC remover's hp5 states are zeroed here; those two values are all that
    // settleMasterFilters checks for it.
    if (dcOffsetCalculator)
        dcOffsetCalculator->hp5.stateLeft = dcOffsetCalculator->hp5.stateRight = 0.0f;
    // -1 matches no layout, so the next silent sample runs the filters again and the rest check
    // starts over.
    restingFilterLayout = -1;
    filterRestCheckCountdown = filterRestCheckInterval;
}

void SynthEngine::restartGlobalStages() noexcept
{
    // Used by finishBlock after a non-finite block. The voices, the fade and the LFOs are not
    // restarted here.
    clearMasterFilters();
    chorusEngine->setUpChorus (sampleRate);
    // The delay lines are emptied in place rather than re-created.
    delayEngine->left->clear();
    delayEngine->right->clear();
    reverbEngine->initialize (sampleRate);
}

void SynthEngine::prepareToPlay (float fs)
{
    // This also rejects infinity and NaN, which setSampleRate alone would pass on as a rate.
    const float r = fs > 0.0f && std::isfinite (fs) ? fs : 44100.0f;
    // Buffers are reserved for a rate clamped between bufferRateReadyWithoutPrepare and
    // largestBufferRate. This happens before setSampleRate, which sets the chorus and reverb up
    // again at r and resets the delay's rate.
    const float room = std::clamp (r, vek::bufferRateReadyWithoutPrepare, vek::largestBufferRate);
    if (chorusEngine)
        chorusEngine->reserveFor (room);
    if (delayEngine)
        delayEngine->reserveFor (room);
    if (reverbEngine)
        reverbEngine->reserveFor (room);
    setSampleRate (r);
}

void SynthEngine::followHostTempo (float bpm)
{
    // !(bpm > 0) also catches NaN. A rejected tempo leaves the previous one everywhere.
    if (! (bpm > 0.0f) || ! std::isfinite (bpm) || paramHelper == nullptr)
        return;
    paramHelper->hostTempo = bpm;
    if (auto* lfo = paramHelper->lfoHandler.get())
        lfo->setBpm (bpm);
    if (arpSeqController)
        arpSeqController->setHostTempo (bpm);
    if (delayEngine)
        delayEngine->setTempo (bpm);
}

void SynthEngine::followHostPosition (double bpm, double positionQuarters, bool timeSignatureValid) noexcept
{
    if (paramHelper == nullptr)
        return;
    // The LFO is aligned on every call. The arpeggiator is aligned only while it is on and in host
    // sync mode.
    if (auto* lfo = paramHelper->lfoHandler.get())
        lfo->alignToHostPosition (positionQuarters);
    if (arpSeqController && arpSeqController->on && arpSeqController->syncMode == ArpSeqController<SynthVoice>::SYNC_HOST)
        arpSeqController->alignToHost (bpm, positionQuarters, timeSignatureValid);
}

void SynthEngine::allNotesOff() noexcept
{
    if (voiceManager)
    {
        // Sets the reset flag, then performs the reset at once instead of waiting for the next
        // process call.
        voiceManager->resetRequested.exchange (true);
        voiceManager->safeResetByAudioThread();
    }
    if (arpSeqController)
    {
        // The voices are reset above, so the last step's voice is no longer the arpeggiator's.
        auto& arp = *arpSeqController->arpeggiator;
        // Clearing held notes, sequence length, position and count makes the next note start a new
        // sequence.
        arp.heldNotes.clear();
        arp.sequenceLength = 0;
        arp.position = 0;
        arp.baseCount = 0;
        arp.lastVoice = nullptr;
    }
}

//==============================================================================
void SynthEngine::setNoteOn (int channel, int note, float velocity)
{
    // A reset requested before this note (a new voice count from a preset load, say) is done
    // now rather than at the next sample, where it would silence the note it never concerned.
    if (voiceManager)
        voiceManager->safeResetByAudioThread();
    // While the arpeggiator is on it gets the note and drives the voice manager itself. Otherwise
    // the note goes straight to the voices.
    if (arpSeqController && arpSeqController->on)
        arpSeqController->setNoteOn (channel, note, velocity);
    else
    {
        if (voiceManager)
            voiceManager->setNoteOn (channel, note, velocity);
    }
}

void SynthEngine::setNoteOff (int note)
{
    // Note-offs carry no channel. While the arpeggiator is on, it decides what releasing the key
    // does.
    if (arpSeqController && arpSeqController->on)
    {
        arpSeqController->setNoteOff (note);
        return;
    }
    if (voiceManager)
        voiceManager->setNoteOff (note);
}

void SynthEngine::setAftertouchValue (int note, int, float value)
{
    if (! voiceManager)
        return;
    // In mono mode voice 0 takes the aftertouch whatever the note. In poly mode only the first
    // recent voice whose key matches takes it. With no match the value is dropped, and the channel
    // argument is ignored.
    if (voiceManager->isMono())
    {
        voiceManager->getVoice (0).aftertouch = value;
        return;
    }
    for (auto* voice : voiceManager->getRecentVoices())
    {
        if (voice->key == note)
        {
            voice->aftertouch = value;
            return;
        }
    }
}

//==============================================================================
void SynthEngine::process (float* left, float* right) noexcept
{
    float l = 0.0f, r = 0.0f;

    // The arpeggiator steps before the voices render, so a note it starts is heard in this same
    // sample.
    stepArpeggiator();
    if (voiceManager)
    {
        // A pending reset and the current hold state are applied before rendering.
        voiceManager->safeResetByAudioThread();
        voiceManager->applyHold();
    }
    renderVoices (l, r);
    masterFilters (l, r);
    // The fade gain e is applied twice: once before the effects, with a factor 2, and again after
    // volume. So the dry path scales by 2·e²·v: at e = 1 that is 2v, and at e = 0.5 it is 0.5v.
    const float e = fadeGain();
    l *= 2.0f * e;
    r *= 2.0f * e;
    // The chorus runs only while DcoChorusSwitch is on. The bell, delay and reverb run every
    // sample.
    if (paramHelper->DcoChorusSwitch)
        chorus (l, r);
    bellEq (l, r);
    delay (l, r);
    reverb (l, r);
    const float v = masterVolume();
    l *= v * e;
    r *= v * e;
    // The LFOs step after the output is formed, so their new values are first used at the next
    // sample.
    stepLfos();
    updateMeters (l, r);

    *left = l;
    *right = r;
}

void SynthEngine::finishBlock (float* left, float* right, int numSamples) noexcept
{
    // The master chain's states are recursive: a NaN or infinity that reaches one of them
    // stays there for good, and every later sample of its channel with it. One such sample in
    // the block makes this sum so (as would samples large enough to overflow it, which no
    // working stage gives); the voices look after their own states.
    float sum = 0.0f;
    // Any NaN or infinity makes the sum non-finite. +inf on the left and -inf on the right give
    // NaN, which is caught too. An empty block sums to 0 and is kept.
    for (int i = 0; i < numSamples; ++i)
        sum += left[i] + right[i];
    if (std::isfinite (sum))
        return;
    // The whole block is silenced, not just the bad samples, because the recursive stages may
    // already have spread the fault.
    std::fill (left, left + numSamples, 0.0f);
    std::fill (right, right + numSamples, 0.0f);
    restartGlobalStages();
}

void SynthEngine::stepArpeggiator() noexcept
{
    if (arpSeqController)
        arpSeqController->process();
}

void SynthEngine::renderVoices (float& left, float& right) noexcept
{
    voiceManager->renderVoices (left, right);
}

void SynthEngine::masterFilters (float& left, float& right) noexcept
{
    // The layout is worked out every sample, so a change of HpfCutoff, BassBoostFrequency or
    // NoDcOffset takes effect at once. A change also stops the rest, because it no longer matches
    // restingFilterLayout.
    const int layout = masterFilterLayout();
    // Only exact zeros count as silence; any tiny nonzero input runs the filters.
    const bool silence = left == 0.0f && right == 0.0f;
    // Linear filters with every state 0 turn silence into silence and keep their states 0.
    if (silence && layout == restingFilterLayout)
        return;
    // Once any sample is processed, no layout is at rest until settleMasterFilters confirms one
    // again.
    restingFilterLayout = -1;

    // The order is: high-pass or bass boost, then the optional DC offset remover, then the fixed
    // 0.8 Hz high-pass.
    highPassOrBassBoost (left, right, layout / 2);
    if ((layout & 1) != 0)
        removeDcOffset (left, right);
    fixedHighPass (left, right);

    // While silence comes in, the states die away; they are looked at every
    // filterRestCheckInterval samples.
    if (! silence)
        filterRestCheckCountdown = filterRestCheckInterval;
    else if (--filterRestCheckCountdown <= 0)
    {
        filterRestCheckCountdown = filterRestCheckInterval;
        // The check runs only when masterFiltersMayRest allows it. It rests the layout only if
        // every state in it is below restLevel, in which case settleMasterFilters zeroes them.
        if (masterFiltersMayRest && settleMasterFilters (layout))
            restingFilterLayout = layout;
    }
}

int SynthEngine::masterFilterLayout() const noexcept
{
    // Stage 0 bass boost, 1 the second bass boost pair, 2..4 the high-pass at 3, 200 or
    // 800 Hz, 5 none; the DC offset remover in the lowest bit.
    const int mode = paramHelper->HpfCutoff;
    // Worked values: HpfCutoff 0 with BassBoostFrequency on gives stage 1. HpfCutoff 2 gives stage
    // 3 (200 Hz), and 5 or a negative value gives stage 5. With NoDcOffset off, stage 3 becomes
    // layout 7.
    const int stage = mode == 0 ? (paramHelper->BassBoostFrequency ? 1 : 0) : (mode >= 1 && mode <= 3 ? 1 + mode : 5);
    return 2 * stage + (paramHelper->NoDcOffset ? 0 : 1);
}

bool SynthEngine::settleMasterFilters (int layout) noexcept
{
    // The states die away towards 0 but need not reach it: rounding can hold them at a tiny
    // value (the slow fixed high-pass does so near 1e-37). Below restLevel they are set to 0.
    auto tiny = [] (float x) { return std::abs (x) < restLevel; };
    auto svfTiny = [&tiny] (const StateVariableFilter& f) { return tiny (f.s1) && tiny (f.s2); };
    auto svfClear = [] (StateVariableFilter& f) { f.s1 = f.s2 = 0.0f; };
    const int stage = layout / 2;
    auto& dc = dcOffsetCalculator->hp5;
    // Every state in the layout must be tiny before any is cleared, so a filter that is still
    // ringing is never cut short. Stage 5 has no stage filter to check.
    if (! (svfTiny (*fixedFilterLeft) && svfTiny (*fixedFilterRight)))
        return false;
    if (stage == 0 && ! (svfTiny (*bassBoostFilterLeft) && svfTiny (*bassBoostFilterRight)))
        return false;
    if (stage == 1 && ! (svfTiny (*bassBoostAltFilterLeft) && svfTiny (*bassBoostAltFilterRight)))
        return false;
    if (stage >= 2 && stage <= 4 && ! (tiny (highPassFilter->stateLeft) && tiny (highPassFilter->stateRight)))
        return false;
    if ((layout & 1) != 0 && ! (tiny (dc.stateLeft) && tiny (dc.stateRight)))
        return false;

    svfClear (*fixedFilterLeft);
    svfClear (*fixedFilterRight);
    if (stage == 0)
    {
        svfClear (*bassBoostFilterLeft);
        svfClear (*bassBoostFilterRight);
    }
    else if (stage == 1)
    {
        svfClear (*bassBoostAltFilterLeft);
        svfClear (*bassBoostAltFilterRight);
    }
    else if (stage <= 4)
    {
        // Reached only for stages 2..4; stage 5 has no stage filter to clear.
        highPassFilter->reset();
    }
    // The DC remover's states are cleared only when the layout includes it.
    if ((layout & 1) != 0)
        dc.stateLeft = dc.stateRight = 0.0f;
    return true;
}

void SynthEngine::highPassOrBassBoost (float& left, float& right, int stage) noexcept
{
    switch (stage)
    {
        case 0:
            left = bassBoostFilterLeft->process (left);
            right = bassBoostFilterRight->process (right);
            break;
        case 1:
            left = bassBoostAltFilterLeft->process (left);
            right = bassBoostAltFilterRight->process (right);
            break;
        case 2:
        case 3:
        case 4:
        {
            // Stage 2 maps to 3 Hz, 3 to 200 Hz and 4 to 800 Hz. The cutoff is set every sample,
            // so moving between these stages needs no other call.
            static constexpr float cutoffs[] = { 3.0f, 200.0f, 800.0f };
            highPassFilter->setCutoff (cutoffs[stage - 2]);
            highPassFilter->process (left, right);
            break;
        }
        default:
            break;
    }
}

void SynthEngine::removeDcOffset (float& left, float& right) noexcept
{
    dcOffsetCalculator->process (left, right);
}

void SynthEngine::fixedHighPass (float& left, float& right) noexcept
{
    left = fixedFilterLeft->process (left);
    right = fixedFilterRight->process (right);
}

float SynthEngine::fadeGain() noexcept
{
    return fadeOutAndIn->nextGain();
}

void SynthEngine::chorus (float& left, float& right) noexcept
{
    chorusEngine->process (left, right, paramHelper->ChorusRate);
}

void SynthEngine::bellEq (float& left, float& right) noexcept
{
    // Settings written by the listener thread are picked up here on the audio thread.
    // applyEqSettings clears the flag.
    if (eqSettings.changed.load (std::memory_order_relaxed))
        applyEqSettings();
    // Glide steps are spaced eqControlInterval samples apart, and the coefficients change only at
    // those steps.
    if (eqGlide.stepsLeft > 0 && --eqGlide.countdown <= 0)
        stepEqGlide();
    // An inactive bell passes the signal through untouched, and its filter states are not
    // advanced.
    if (! eqFilterLeft->active)
        return;
    left = eqFilterLeft->process (left);
    right = eqFilterRight->process (right);
}

void SynthEngine::delay (float& left, float& right) noexcept
{
    delayEngine->process (left, right);
}

void SynthEngine::reverb (float& left, float& right) noexcept
{
    reverbEngine->process (left, right);
}

float SynthEngine::masterVolume() noexcept
{
    // The smoother moves a step toward the current Volume setting each sample, so a jump in volume
    // is heard as a ramp.
    return volumeSmoother->step (paramHelper->Volume);
}

void SynthEngine::stepLfos() noexcept
{
    paramHelper->lfoHandler->process();
    // The rate argument is DcoPwmRate × 20. A setting of 1 gives 20, and 0.5 gives 2^-5.1 × 20 ≈
    // 0.583.
    paramHelper->pwmLfo.process (paramHelper->DcoPwmRate * 20.0f);
}

void SynthEngine::updateMeters (float left, float right) noexcept
{
    auto meter = [this] (std::atomic<float>& peak, float x) {
        const float magnitude = std::abs (x);
        const float stored = peak.load (std::memory_order_relaxed);
        // A louder sample takes the peak at once, capped at 1. A quieter one lets it decay by
        // meterDecay.
        if (magnitude > stored)
        {
            peak.store (std::min (magnitude, 1.0f), std::memory_order_relaxed);
            return;
        }
        // A meter at 0 stays there (the usual case while nothing plays).
        if (stored == 0.0f)
            return;
        float p = stored * meterDecay;
        // This catches NaN, so a bad sample cannot leave the meter stuck at NaN.
        if (! (p >= 0.0f))
            p = 0.0f;
        peak.store (std::min (p, 1.0f), std::memory_order_relaxed);
    };
    meter (peakLeft, left);
    meter (peakRight, right);
}

//==============================================================================
void SynthEngine::timerCallback()
{
    // The one-millisecond timer is a one-shot, so each press steps exactly one preset. The step
    // runs in the timer's callback rather than in the parameter listener.
    stopTimer();
    ChangePresetUtil::nextPreset (processor, true, presetStepDirection.load());
}

void SynthEngine::selectPresetByNumber (int program)
{
    ChangePresetUtil::selectPresetByNumber (program, processor);
}

//==============================================================================
void SynthEngine::updateDisplayTexts()
{
    // paramHelper, its LFO handler and arpSeqController must already exist; this runs only after
    // buildStages.
    auto& lfo = *paramHelper->lfoHandler;
    params.lfoRateText = juce::String (lfo.getRateText());
    // Shows 34 × delayTime with two decimals. An LfoDelay setting of 1 gives delayTime 1, shown as
    // "34.00 s"; 0.5 gives about 0.0118, shown as "0.40 s".
    params.lfoDelayText = juce::String (34.0f * lfo.delayTime.load(), 2) + " s";
    params.arpRateText = juce::String (arpSeqController->getRateText());
}

void SynthEngine::displayTextsChanged()
{
    // Making the texts allocates: while a block renders they are only marked, and the next
    // reader has them made.
    if (VekMidiProcessorBase::isRendering())
        params.displayTextsStale = true;
    else
        updateDisplayTexts();
}

void SynthEngine::applyPitchWheel (float normalised) noexcept
{
    // Maps 0..1 onto -1..1, so the centre 0.5 gives 0 (no bend).
    paramHelper->PitchWheel = 2.0f * normalised - 1.0f;
}

void SynthEngine::applyModulationWheel (float normalised) noexcept
{
    paramHelper->ModulationWheel = normalised;
}

void SynthEngine::applyHold (bool on) noexcept
{
    // First part: the voices' sustain, only while the arpeggiator is off.
    if (! paramHelper->arpOn && voiceManager)
        voiceManager->hold.store (on);
    // Second part: the arpeggiator's latch.
    if (arpSeqController)
        arpSeqController->setHold (on);
}

void SynthEngine::applyHoldNow (bool on) noexcept
{
    applyHold (on);
    // Unlike applyHold, this also pushes hold into the voices now, instead of at the next process
    // call.
    if (voiceManager)
        voiceManager->applyHold();
}

void SynthEngine::applyEqSettings() noexcept
{
    // The flag is cleared before the values are read. A change that arrives during the reads sets
    // it again and is applied at the next sample rather than lost.
    eqSettings.changed.store (false);
    auto& g = eqGlide;
    g.frequency = eqSettings.frequency.load();
    g.q = eqSettings.q.load();
    g.gain = eqSettings.gain.load();

    // While the bell is off and stays off, nothing is heard of it: no glide is needed.
    if (g.snap || (g.currentGain == 0.0f && g.gain == 0.0f))
    {
        g.snap = false;
        g.stepsLeft = 0;
        // fmax keeps log2 away from zero or negative input, flooring frequency and Q at 1e-6.
        g.logFrequency = std::log2 (std::fmax (g.frequency, 1.0e-6f));
        g.logQ = std::log2 (std::fmax (g.q, 1.0e-6f));
        g.currentGain = g.gain;
        setEqFilters (g.frequency, g.q, g.gain, g.gain != 0.0f);
        return;
    }

    // The glide takes about eqGlideSeconds, split into steps of eqControlInterval samples, and
    // never fewer than one step. For example, 0.05 s at 48000 Hz with an interval of 32 samples
    // gives 75 steps.
    const int steps = std::max (1, (int) std::lround (eqGlideSeconds * sampleRate / (float) eqControlInterval));
    const float n = (float) steps;
    // Frequency and Q glide linearly in log2, so each step multiplies them by the same ratio. Gain
    // glides linearly.
    g.stepLogFrequency = (std::log2 (std::fmax (g.frequency, 1.0e-6f)) - g.logFrequency) / n;
    g.stepLogQ = (std::log2 (std::fmax (g.q, 1.0e-6f)) - g.logQ) / n;
    g.stepGain = (g.gain - g.currentGain) / n;
    g.stepsLeft = steps;
    // A countdown of 1 makes bellEq's decrement reach 0 on this sample, so the first step is taken
    // at once.
    g.countdown = 1;  // the first step is taken at this sample
}

void SynthEngine::stepEqGlide() noexcept
{
    auto& g = eqGlide;
    // The next step falls due eqControlInterval samples from now.
    g.countdown = eqControlInterval;
    if (--g.stepsLeft <= 0)
    {
        // The last step lands exactly on the setting, so the settled sound is the setting's own.
        g.stepsLeft = 0;
        g.logFrequency = std::log2 (std::fmax (g.frequency, 1.0e-6f));
        g.logQ = std::log2 (std::fmax (g.q, 1.0e-6f));
        g.currentGain = g.gain;
        setEqFilters (g.frequency, g.q, g.gain, g.gain != 0.0f);
        return;
    }
    g.logFrequency += g.stepLogFrequency;
    g.logQ += g.stepLogQ;
    g.currentGain += g.stepGain;
    // On the way between two settings the bell stays on, even where the gain passes 0 dB.
    setEqFilters (std::exp2 (g.logFrequency), std::exp2 (g.logQ), g.currentGain, true);
}

void SynthEngine::setEqFilters (float frequency, float q, float gain, bool active) noexcept
{
    // A gain of 0 gives a linear factor of 1, so a bell left active at 0 gain changes nothing.
    const float a = (float) std::exp2 ((double) gain * 0.0830482023721841);
    // A bell switched on again starts from silence, not from the state it was left with.
    const bool wasActive = eqFilterLeft->active;
    for (auto* filter : { eqFilterLeft.get(), eqFilterRight.get() })
    {
        filter->frequency = frequency;
        filter->q = q;
        filter->active = active;
        filter->coefficients.setGain (a);
        if (active && ! wasActive)
            filter->reset();
    }
    // The coefficients are recomputed only after every field of both filters has been set.
    updateEqFilters();
}

void SynthEngine::updateEqFilters()
{
    for (auto* f : { eqFilterLeft.get(), eqFilterRight.get() })
        f->updateCoefficients();
}

void SynthEngine::parameterChanged (const juce::String& parameterID, float v)
{
    auto& s = *paramHelper;
    const auto& rows = mappingRows();
    // An ID not in the map skips the switch but still reaches the SysEx and MIDI learn steps
    // below.
    const auto found = rows.find (std::string_view (parameterID.toRawUTF8()));

    if (found != rows.end())
    {
        switch (found->second)
        {
            // Volume maps through 2v²: 0.5 gives 0.5 and 1 gives 2.
            case Row::Volume: s.Volume = 2.0f * v * v; break;
            case Row::PortamentoMode: s.PortamentoMode = whole (v); break;
            case Row::PortamentoTime: s.PortamentoTime = v; break;
            case Row::PortamentoTimeMode: s.PortamentoTimeMode = isOn (v); break;
            case Row::PortamentoChordOriginalMode: s.PortamentoChordOriginalMode = isOn (v); break;
            case Row::NumberOfVoices:
            {
                // The stored value is an index, so index 5 gives 6 voices. Only a real change
                // resizes the pool and flags a reset.
                const int n = whole (v) + 1;
                if (voiceManager && n != voiceManager->getVoiceCount())
                {
                    voiceManager->setVoiceCount (n);
                    voiceManager->resetRequested.exchange (true);
                }
                break;
            }
            case Row::Octave: s.Octave = (float) whole (v); break;
            case Row::NoDcOffset: s.NoDcOffset = isOn (v); break;
            case Row::MtsEnabled:
                s.microtuning.MtsEnabled = isOn (v);
                break;
            case Row::DcoWaveSaw: s.DcoWaveSaw = whole (v); break;
            case Row::DcoWavePulse: s.DcoWavePulse = whole (v); break;
            // Settings at or below 0.0001, including 0, are kept as they are. Above that, 1 gives
            // 1 and 0.5 gives 2^-5.1 ≈ 0.029.
            case Row::DcoPwmRate: s.DcoPwmRate = v > 0.0001f ? std::exp2 (10.2f * v - 10.2f) : v; break;
            case Row::DcoPwmDepth: s.DcoPwmDepth = v; break;
            case Row::DcoWaveSub: s.DcoWaveSub = whole (v); break;
            case Row::DcoSubLevel: s.DcoSubLevel = 0.3333333f * v; break;
            case Row::MasterFineTune: s.FineTune = 2.0f * v - 1.0f; break;
            case Row::ResonanceBoost: s.ResonanceBoost = whole (v); break;
            case Row::ResonanceBoostFrequency: s.BassBoostFrequency = isOn (v); break;
            case Row::DcoRange:
            {
                static constexpr float ranges[] = { 12.0f, 0.0f, -12.0f, -24.0f };
                const int i = whole (v);
                // Indices 0..3 select +12, 0, -12 and -24 semitones. Any other index gives 0.
                s.DcoRange = (i >= 0 && i <= 3) ? ranges[i] : 0.0f;
                break;
            }
            case Row::Noise: s.Noise = 0.3333333f * v; break;
            case Row::VcfCutoff: s.VcfCutoff = v; break;
            case Row::VcfResonance: s.VcfResonance = v; break;
            case Row::VcfKeyFollow: s.VcfKeyFollow = v; break;
            case Row::VcfEnvMod: s.VcfEnvMod = 1.04f * v; break;
            case Row::VcfEnvMode: s.VcfEnvMode = whole (v); break;
            case Row::SysexEnabled:
                s.SysexEnabled = isOn (v);
                if (s.midiOutput)
                    s.midiOutput->enabled = isOn (v);
                break;
            // 4v(0.8v + 0.2) gives 0 at 0, 1.2 at 0.5 and 4 at 1, a curve that grows faster near
            // the top.
            case Row::DcoLfoMod: s.DcoLfoMod = 4.0f * v * (0.8f * v + 0.2f); break;
            case Row::VcfLfoMod: s.VcfLfoMod = 0.27f * v; break;
            case Row::EnvKeyFollow: s.EnvKeyFollow = v; break;
            case Row::VcfAftertouch: s.VcfAt = 0.5f * v; break;
            case Row::HpfCutoff: s.HpfCutoff = whole (v); break;
            case Row::EnvAttackTime:
                s.EnvAttackRate = Envelope::calcCoef (v);
                // The filter's attack coefficient is computed from a setting 0.001 higher than the
                // amplifier's. The release below does the same.
                s.EnvFilterAttackRate = Envelope::calcCoef (v + 0.001f);
                break;
            case Row::EnvBreakTime: s.EnvBreakRate = Envelope::calcCoef (v); break;
            case Row::EnvDecayTime: s.EnvDecayRate = Envelope::calcCoef (v); break;
            case Row::EnvReleaseTime:
                s.EnvReleaseRate = Envelope::calcCoef (v);
                s.EnvFilterReleaseRate = Envelope::calcCoef (v + 0.001f);
                break;
            case Row::EnvAttackLevel: s.EnvAttackLevel = v; break;
            case Row::EnvBreakLevel: s.EnvBreakLevel = v; break;
            case Row::EnvSustainLevel: s.EnvSustainLevel = v; break;
            case Row::VcaEnvMode: s.VcaEnvMode = whole (v); break;
            // The level never drops below 0.05: 0 gives 0.05, 0.5 gives 0.2875 and 1 gives 1.
            case Row::VcaLevel: s.VcaLevel = 0.95f * v * v + 0.05f; break;
            case Row::VcaAftertouch: s.VcaAt = v; break;
            case Row::DcoEnvMode: s.DcoEnvMode = whole (v); break;
            case Row::DcoEnvMod: s.DcoEnvMod = dcoEnvelopeDepth (v); break;
            case Row::DcoAtMod: s.DcoAtMod = v; break;
            // This is a signed square that keeps the setting's sign: 0.5 gives 6, -0.5 gives -6
            // and ±1 gives ±24.
            case Row::SpecialPulseDcoEnv: s.SpecialPulseDcoEnv = v > 0.0f ? 24.0f * v * v : -24.0f * v * v; break;
            case Row::SpecialPulseDcoLfo: s.SpecialPulseDcoLfo = v > 0.0f ? 24.0f * v * v : -24.0f * v * v; break;
            case Row::SpecialPulseTune: s.SpecialPulseTune = v; break;
            case Row::SpecialPulseFineTune: s.SpecialPulseFineTune = v; break;
            case Row::SpecialPulseSync: s.SpecialPulseSync = isOn (v); break;
            case Row::SpecialSawVolume: s.SpecialSawVolume = v; break;
            case Row::SpecialPulseVolume: s.SpecialPulseVolume = v; break;
            case Row::MpeEnabled: s.MpeEnabled = isOn (v); break;
            // Wheels and hold from MIDI reach the engine on the audio thread at their sample;
            // the host's copy of them that follows must not drive the engine again.
            case Row::PitchWheel:
                if (! VekMidiProcessorBase::isDeliveringAppliedChange())
                    applyPitchWheel (v);
                break;
            case Row::ModulationWheel:
                if (! VekMidiProcessorBase::isDeliveringAppliedChange())
                    applyModulationWheel (v);
                break;
            case Row::BenderRange: s.BenderRange = v; break;
            case Row::ModWheelDcoLfo: s.ModWheelDcoLfo = v; break;
            case Row::ModWheelVcfRange: s.ModWheelVcfRange = v; break;
            case Row::ModWheelVcfLfo: s.ModWheelVcfLfo = 0.27f * v; break;
            case Row::UnisonoVoices:
            {
                // Values up to 0.001 give 1 voice (stored as 0). Just above that, floor(3.5 + 4v)
                // gives 3, so the count jumps from 1 to 3. A setting of 0.25 gives 4, and 1 gives
                // 7 (stored as 6).
                const int n = v > 0.001f ? (int) std::floor (4.0f * v + 3.5f) : 1;
                s.UnisonoVoices = n - 1;
                break;
            }
            case Row::UnisonoDetune: s.UnisonoDetune = v * v; break;
            case Row::UnisonoSpread: s.UnisonoSpread = v; break;
            case Row::LfoRate:
                s.lfoHandler->setRate (v);
                displayTextsChanged();
                break;
            case Row::LfoDelay:
            {
                auto& lfo = *s.lfoHandler;
                lfo.delaySetting = v;
                // delayTime = 2^(12.8v - 12.8): 1 gives 1, 0.5 gives about 0.0118 and 0 gives
                // 2^-12.8. delaySetting keeps the raw value.
                lfo.delayTime = std::exp2 (12.8f * v - 12.8f);
                displayTextsChanged();
                break;
            }
            case Row::LfoTrigger: s.lfoHandler->trigger = isOn (v); break;
            // Stored as a sign factor, -1 when inverted.
            case Row::LfoInvert: s.lfoHandler->invert = isOn (v) ? -1.0f : 1.0f; break;
            case Row::LfoSync:
                s.lfoHandler->sync = isOn (v);
                // The stored rate setting is applied again, so the rate is recomputed under the
                // new sync state.
                s.lfoHandler->setRate (s.lfoHandler->rateSetting);
                displayTextsChanged();
                break;
            case Row::LfoWaveform: s.lfoHandler->waveform = whole (v); break;
            // The bell's settings are handed to the audio thread, which recomputes the
            // coefficients before its next sample (this listener may run on any thread).
            case Row::EqBellFreq:
            {
                const float v2 = v * v;
                // Frequency = v⁴ × 19980 + 20: 0 gives 20 Hz, 0.5 gives 1268.75 Hz and 1 gives
                // 20000 Hz.
                eqSettings.frequency = v2 * v2 * 19980.0f + 20.0f;
                eqSettings.changed = true;
                break;
            }
            case Row::EqBellQ:
                // Q = 0.025·e^(7.37776v), less a negligible offset: 0 gives 0.025, 0.5 gives about
                // 1 and 1 gives about 40.
                eqSettings.q = std::exp (7.37776f * v) * 0.025f + (-1.6494316e-18f);
                eqSettings.changed = true;
                break;
            case Row::EqBellGain:
                // The gain is stored raw. A gain of exactly 0 turns the bell off once the glide
                // ends, or at once if it was already silent.
                eqSettings.gain = v;
                eqSettings.changed = true;
                break;
            case Row::RoundRobin: s.RoundRobinMode = isOn (v); break;
            case Row::FxLock: s.FxLock = isOn (v); break;
            case Row::Hold:
                if (! VekMidiProcessorBase::isDeliveringAppliedChange())
                    applyHold (isOn (v));
                break;
            case Row::DcoChorusSwitch: s.DcoChorusSwitch = isOn (v); break;
            case Row::ChorusRate:
            {
                const float c = v * v * v;
                // With c = v³, the rate is 39.9c(0.9c + 0.1) + 0.1: 0 gives 0.1, 0.5 gives about
                // 1.16 and 1 gives 40.
                s.ChorusRate = 39.9f * c * (0.9f * c + 0.1f) + 0.1f;
                break;
            }
            case Row::PresetUp:
            case Row::PresetDown:
            {
                const bool up = found->second == Row::PresetUp;
                float& last = up ? lastPresetUpValue : lastPresetDownValue;
                // Only a rise across 0.5 starts a step. Going from 0.6 to 0.9 does not retrigger;
                // the value must first fall below 0.5, which resets last.
                if (v >= 0.5f && last < 0.5f)
                {
                    last = v;
                    presetStepDirection = up ? 1 : -1;
                    // The direction is stored for timerCallback, which reads it once the timer
                    // fires.
                    startTimer (1);
                }
                else if (v < 0.5f)
                {
                    last = 0.0f;
                }
                break;
            }
            case Row::MidiLearn: params.midiMap.midiLearn = isOn (v); break;
            case Row::MidiClear:
                params.midiMap.clearSlots();
                // Putting the parameter back to 0 makes MidiClear behave as a button rather than a
                // latch.
                if (auto* clear = params.getParameter (vek::paramMidiClear))
                    clear->setValue (0.0f);
                break;
            case Row::MidiLock: params.midiMap.midiLock = isOn (v); break;
            // setMode returns whether the arpeggiator is now on. applyHold reads the stored arpOn
            // to decide whether the voices' sustain follows hold.
            case Row::ArpMode: s.arpOn = arpSeqController->setMode (v); break;
            case Row::ArpRange: arpSeqController->setRange (v); break;
            case Row::ArpRate:
                arpSeqController->setRate (v);
                displayTextsChanged();
                break;
            case Row::ArpSyncMode:
                arpSeqController->setSyncMode (v);
                displayTextsChanged();
                break;
        }
    }

    // Runs for every ID, mapped or not, while SysEx output is enabled. sendParameterSysex filters
    // out IDs without an index.
    if (s.SysexEnabled)
        sendParameterSysex (parameterID);

    // Every parameter change except MidiLearn itself becomes the MIDI learn target.
    if (parameterID != vek::paramMidiLearn)
        params.midiMap.setLearnTarget (parameterID);
}

void SynthEngine::sendParameterSysex (const juce::String& parameterID)
{
    // IDs without a SysEx index get -1. Only indices 0..35 are sent.
    const int n = params.sysexIndexById.contains (parameterID) ? params.sysexIndexById[parameterID] : -1;
    if (n < 0 || n > 35)
        return;
    auto* parameter = params.getParameter (parameterID);
    if (parameter == nullptr)
        return;
    if (sysexHandler == nullptr)
        return;
    // Float parameters send their normalised value scaled to 0..127, so 0.5 gives 64. Other
    // parameters send their value converted back into the parameter's own range, such as a choice
    // index.
    const int valueByte = SysexHandler::getIsFloatValue (parameter)
                              ? (int) std::floor (127.0f * parameter->getValue() + 0.5f)
                              : (int) parameter->convertFrom0to1 (parameter->getValue());
    sysexHandler->pushParameterMessage (n, valueByte);
}
