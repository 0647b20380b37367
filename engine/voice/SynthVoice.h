#pragma once
#include "engine/common/ParamChangeUtil.h"
#include "engine/filters/DcOffsetCalculator.h"
#include "engine/filters/FilterHandler.h"
#include "engine/modulators/Envelope.h"
#include "engine/voice/Dco.h"
#include <limits>
#include <memory>

class FilterLanes;
class ParamHelper;
class VoiceTuning;

// One of the engine's 12 voices. Each sample it advances three envelopes, sums the pitch (note,
// tuning, portamento, bends, LFO, envelope), runs its oscillator and up to six unison
// oscillators at twice the sample rate, filters at four times the sample rate, removes DC and
// applies the amplifier, velocity, pressure and pan, adding its output to the engine's sum.
//
// Settings come lock-free from the engine settings block, calibration from the voice's
// VoiceTuning record, per-note expression from the MPE processor's note record (when the
// processor has one).
class SynthVoice
{
public:
    static constexpr int unisonCount = 7;

    // Portamento state.
    struct Glide
    {
        float sampleRateRatio = 1.0f; // sample rate / 44100
        float current = 42.0f;        // gliding pitch in semitones
        float time = 0.0f;            // the portamento time last used
        float step = 0.0f;            // semitones per sample
        float distance = 1.0f;        // 1, or the scaled interval in constant-time mode
    };

    // Per-note expression as the voice uses it this sample (all 0 without MPE).
    struct Expression
    {
        float pressure = 0.0f;
        float timbre = 0.0f;
        float bend = 0.0f;       // semitones
        float masterBend = 0.0f; // -1..1
        float crossfade1 = 1.0f;
        float crossfade2 = 0.0f;
    };

    // index selects the calibration record (index modulo 6); the bool is not used.
    SynthVoice (ParamHelper& settings, int index, bool);
    ~SynthVoice();

    SynthVoice (const SynthVoice&) = delete;
    SynthVoice& operator= (const SynthVoice&) = delete;

    void setSampleRate (float fs);

    // Starts (or continues, legato) a note. The legato argument is not used: the portamento
    // mode decides. key is what a later note-off compares and what selects the MPE record.
    void setNoteOn (int channel, int note, bool legato, float velocity, int key);

    // Adds this voice's sample to *left and *right. Returns false when the voice is silent
    // (nothing rendered), else true (also when its gain is 0). The bool is not used.
    bool process (float* left, float* right, bool) noexcept;

    // process() for several voices at once, with the same result as calling it on each in
    // turn; their filters run side by side. Returns whether any voice rendered. With `lanes`,
    // the filters' states stay in those lanes from one call to the next.
    static bool processVoices (SynthVoice* const voices[], int count, float* left, float* right,
                               FilterLanes* lanes = nullptr) noexcept;

    // The level envelope (the gate envelope in the VCA's gate modes 1 and 3, else the amplifier
    // envelope) has been idle for more than two control steps.
    bool isSilent() const noexcept;

    // Whether every value the voice carries from one sample to the next (smoothers, glide,
    // envelopes, filter outputs, pressure and its MPE record) is a finite number.
    bool hasFiniteState() const noexcept;

    // Falls silent with every state cleared, as if just built at its rate: the way out for a
    // voice whose state has stopped being finite, which it would otherwise keep for good. The
    // MPE record of its key has its smoothed values cleared as well.
    void restartClean() noexcept;

    // Cutoff base value: cutoff setting, wheel, master bend and pressure (also used at note-on).
    float baseCutoff (const Expression& e) const noexcept;

    //==============================================================================
    bool gate = false;
    bool sustain = false;
    float sampleRate = 44100.0f;
    FilterHandler filter;
    Glide glide;
    ParamChangeUtil cutoffSmoother { 1000.0f, 44100.0f };
    ParamChangeUtil vcaSmoother { 4.0f, 44100.0f };
    ParamChangeUtil bendSmoother { 1000.0f, 44100.0f };
    ParamChangeUtil noteBendSmoother { 1000.0f, 44100.0f };
    float notePitch = 0.0f;
    float velocity = 1.0f;
    float keyScale = 1.0f;
    ParamHelper& settings;
    VoiceTuning& tuning;
    DcOffsetCalculator dcBlocker;
    bool firstSample = false;
    int channel = 0;
    std::unique_ptr<Envelope> ampEnv;
    std::unique_ptr<Envelope> filterEnv;
    std::unique_ptr<Envelope> gateEnv;
    int key = 60;
    float envTimeFactor = 0.0f;
    float keyFollowScale = 0.007874016f;
    int playedNote = 60;
    float aftertouch = 0.0f;
    double gateAttackRate = 4.0;
    double gateReleaseRate = 4.0;
    int32_t seed = 12;
    Dco dco;
    Dco unisonDcos[unisonCount];
    Dco* oscillators[1 + unisonCount]; // the main one, then the unison ones
    // The unison oscillators' outputs reach the two channels in two groups (even and odd
    // index) with one gain per group, so each group shares one correction ring and delay.
    BlepMixer unisonMixers[2];

    // The settings the per-sample code reads, copied from the settings block and the voice's
    // calibration record after any setting was written (see engineSettingsGeneration), so a
    // sample reads plain fields instead of some forty shared words.
    struct SettingsCopy
    {
        uint32_t generation = 0;
        bool valid = false;
        int vcaMode = 0;
        double attackLevel = 0.0, breakRate = 0.0, breakLevel = 0.0, decayRate = 0.0, sustainLevel = 0.0;
        double filterAttackRate = 0.0, ampAttackRate = 0.0, filterReleaseRate = 0.0, ampReleaseRate = 0.0;
        float portamentoTime = 0.0f;
        int portamentoMode = 0;
        float octave = 0.0f, fineTune = 0.0f, benderRange = 0.0f, pitchWheel = 0.0f, wheel = 0.0f;
        float detuneOffset = 0.0f, dcoRange = 0.0f, dcoLfoMod = 0.0f, modWheelDcoLfo = 0.0f, dcoAtMod = 0.0f;
        float dcoEnvMod = 0.0f;
        int dcoEnvMode = 0;
        int unison = 0;
        float unisonSpread = 0.0f, unisonDetune = 0.0f;
        float vcfCutoff = 0.0f, modWheelVcfRange = 0.0f, vcfAt = 0.0f, vcfEnvMod = 0.0f;
        int vcfEnvMode = 0;
        float cutoffOffset = 0.0f, modWheelVcfLfo = 0.0f, vcfLfoMod = 0.0f, vcfKeyFollow = 0.0f;
        int resonanceBoost = 0;
        float resonance = 0.0f;
        // The filter's resonance, pre-gain and the level that undoes it, as far as they follow
        // from the settings alone (with boost 0 the resonance also falls with cutoffs above
        // 0.25; q holds the value below).
        float q = 0.0f, preGain = 1.0f, level = 1.0f;
        float vcaLevel = 1.0f, vcaAt = 0.0f;
        bool mpe = false;
        float panLeft = 1.0f, panRight = 1.0f;
        Dco::Frame dcoFrame;
        // Derived from the fields above: octave * 12, benderRange * pitchWheel, the LFO depth of
        // the pitch without pressure, vcfCutoff * 1.08 - 0.0756 and the LFO depth of the cutoff.
        float octaveSemitones = 0.0f, wheelBend = 0.0f, dcoLfoDepth = 0.0f, cutoffBase = 0.0f, vcfLfoDepth = 0.0f;
        // The global LFO reaches neither the pitch nor the cutoff (every depth 0, also through
        // pressure); the filter and amplifier envelopes reach neither (depth 0 or a mode without).
        bool lfoUnheard = false, envelopesUnheard = false;
    };

    // The copy, refreshed first when a setting was written since it was taken.
    const SettingsCopy& currentSettings() noexcept;

private:
    SettingsCopy copied;
    // The boost-0 resonance at the cutoff of the last sample above 0.25 (cutoff NaN: none yet).
    struct
    {
        float cutoff = std::numeric_limits<float>::quiet_NaN();
        float q = 0.0f;
    } highCutoff;
    void copySettings (uint32_t generation) noexcept;
    // Numbers the oscillator frames of the copies (never 0, see Dco::Frame::serial).
    uint32_t frameSerial = 0;

    // The two halves of process() around the filter: everything up to the filter's inputs
    // (false for a silent voice), then DC removal, amplifier and output.
    bool prepareSample() noexcept;
    void finishSample (float* left, float* right) noexcept;

    // What the second half needs from the first.
    struct PendingSample
    {
        bool active = false;
        float A = 0.0f;
        float G = 0.0f;
        Expression expression;
    };
    PendingSample pending;

    // The envelopes between their control steps: for envelopeRun more samples (while the gate
    // and the amplifier mode stay as they were) each only moves its smoother, without the
    // countdown, which takes the envelopeCoasted samples at once in settleEnvelopes(). The
    // gate envelope's smoother stands still while the amplifier does not use it.
    int envelopeRun = 0;
    int envelopeCoasted = 0;
    bool envelopeRunGate = false;
    bool envelopeRunUsesGate = false;
    // Within the run, the smoothers (of the envelopes the voice hears) have stopped moving: a
    // coast would leave them where they are.
    bool envelopesResting = false;
    void settleEnvelopes() noexcept;
    void stepEnvelopes (const SettingsCopy& s, bool gateOn, bool usesGate, float& F, float& A, float& G) noexcept;

    // Pitch, cutoff and resonance in two parts. The slow part (smoothers, glide, expression,
    // retuning) is kept with the inputs it was worked out from; while `steady` holds (in that
    // sample the smoothers and the glide stood still, so they would stay where they are) and
    // those inputs are as they were, a sample takes it as it is. The per-sample part adds the
    // LFO and the envelopes, in the same order of operations; it too is kept while its inputs
    // hold. Settings, note-on, rate changes and restarts clear `steady`.
    struct ControlValues
    {
        bool steady = false;
        bool hadRecord = false; // the expression came from an MPE record
        Expression expression;
        float aftertouch = 0.0f;
        // The slow part: the pitch sum before the LFO, the pitch's LFO depth, the cutoff sum
        // before the LFO and the key follow.
        float pitchBase = 0.0f, pitchLfoDepth = 0.0f, cutoffHead = 0.0f, keyFollow = 0.0f;
        // The last sample's values and the moving inputs they came from.
        float F = 0.0f, A = 0.0f, L = 0.0f;
        float X = 0.0f, cutoff = 0.0f, resonance = 0.0f;
    };
    ControlValues control;
    bool slowControlHolds (const Expression& e, bool hasRecord) const noexcept;
    bool controlValuesHold (const SettingsCopy& s, float F, float A, float L) const noexcept;
    void computeSlowControl (const SettingsCopy& s, const Expression& e, bool hasRecord) noexcept;
    void computeControlValues (const SettingsCopy& s, float F, float A, float L) noexcept;

    const Envelope& levelEnvelope() const noexcept;
    void retriggerEnvelopes() noexcept;
    float tuningTableEntry (int note) const noexcept;
    bool mtsEnabled() const noexcept;
    float mtsRetuning (int note) const noexcept;
    float lfoValue() const noexcept;
    // Reads (and, when advance is set, steps) the per-note expression of the current key;
    // hasRecord tells whether there was an MPE record to read (else all is 0).
    Expression expression (bool advance, bool& hasRecord) noexcept;
};
