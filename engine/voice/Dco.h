#pragma once
#include "engine/modulators/TriangleLfo.h"
#include "engine/voice/BlepMixer.h"
#include "engine/voice/BlepOsc.h"
#include <cstdint>

class ParamHelper;

// The voice oscillator, run at twice the sample rate: a sawtooth section (five shapes), the
// special pulse section (three pulse shapes and a ramp; detunable, modulated, hard-synced), a
// sub oscillator one or two octaves down (six shapes) and noise. Every discontinuity adds a
// band-limited step correction into the mixer's ring; the naive sum is delayed to line up.
// Oscillators whose outputs are summed may share one mixer (see useMixer and processNaive).
//
// A unison oscillator differs only in taking its pulse-width modulation from its own LFO.
class Dco
{
public:
    Dco (ParamHelper& settings, bool unison);

    Dco (const Dco&) = delete;
    Dco& operator= (const Dco&) = delete;

    void setSampleRate (float fs) noexcept;

    // The settings one oscillator call reads, taken from the settings block once per sample and
    // shared by the main and all unison oscillators of a voice.
    struct Frame
    {
        int sawShape = 0, pulseShape = 0, subShape = 0;
        float sawVolume = 0.0f;   // SpecialSawVolume
        float subLevel = 0.0f;    // DcoSubLevel * 0.75
        float pulseVolume = 0.0f; // SpecialPulseVolume
        bool pulseSync = false;
        float pwmRate = 0.0f, pwmDepth = 0.0f;
        float mainPwmValue = 0.0f; // output of the settings block's pulse-width LFO
        float specialEnv = 0.0f, specialLfo = 0.0f, specialTune = 0.0f, specialFineTune = 0.0f;
        float noiseGain = 0.0f; // Noise * 0.65 + 0.002
        // Tells frames apart for the oscillators' rest plans: a new number for every new set of
        // values (the pulse-width LFO's output aside). 0: a frame of its own, never planned for.
        uint32_t serial = 0;

        Frame() noexcept = default;
        explicit Frame (const ParamHelper& settings) noexcept;
    };

    // Adds one sample at twice the sample rate to *out. pitch in semitones (69 = 440 Hz);
    // env and lfo drive the special pulse's modulation.
    void process (float* out, float pitch, float env, float lfo) noexcept;
    // The same with the settings already read.
    void process (float* out, float pitch, float env, float lfo, const Frame& frame) noexcept;

    // One call without the mixer: adds this call's corrections into the ring of the mixer in
    // use and returns the naive value. The caller ends the call of all oscillators sharing that
    // mixer with one mix() of their summed naive values.
    float processNaive (float pitch, float env, float lfo, const Frame& frame) noexcept;

    // Both calls of one sample at once (the same pitch, env and lfo): the corrections of the
    // second land one slot further on, so the caller mixes first, then second.
    void processNaivePair (float pitch, float env, float lfo, const Frame& frame, float& first, float& second) noexcept;

    // Between edges a call only moves the phases on and adds the noise: restingCalls does just
    // that for one or two calls, from a plan made after the last full call, and refuses (returns
    // false) where a full call would take an edge or do anything else. Its results are the full
    // calls', to the bit.
    struct RestPlan
    {
        uint32_t frameSerial = 0; // 0: no plan
        // Where each section's next edge is due (its phase reaching it after the advance).
        float subOctaveEdge = 1.0f, subTwoOctavesEdge = 1.0f, pulseEdge = 1.0f;
        float sawPulse2Edge = 1.0f, sawPulse8Edge = 1.0f, subPulse2Edge = 1.0f, subPulse4Edge = 1.0f;
        // The saw section's value is sawFactor8 * (sawFactor2 * (volume * phase)).
        float sawFactor2 = 1.0f, sawFactor8 = 1.0f;
        float subTerm = 0.0f;   // the sub section's value less 0.5
        float pulseTerm = 0.0f; // the pulse section's term of the naive sum
        bool sawSounds = false; // saw shape other than 0
        // Added to the saw's value: -0.5 when it sounds, else -0 (which leaves any value as it is).
        float sawOffset = -0.0f;
        bool sawPulse2Runs = false, sawPulse8Runs = false, subPulse2Runs = false, subPulse4Runs = false;
        bool extraSections = false; // any of the four above
    };
    RestPlan rest;

    // processNaivePair for several oscillators of one voice (the same frame, env and lfo, each
    // its own pitch) in one loop: the same results, without a call per oscillator.
    static void processNaivePairs (Dco* const* dcos, int count, const float* pitches, float env, float lfo,
                                   const Frame& frame, float* first, float* second) noexcept;

    // Sends the corrections into another mixer's ring (default: the oscillator's own).
    void useMixer (BlepMixer& shared) noexcept;

    // Aligns the sections to the two-octaves-down sub so that a fresh note starts in phase.
    void alignPhases() noexcept;

    // Phase increment (cycles per oscillator sample) for a pitch, limited to 0.000001..0.5.
    float incrementFor (float pitch) const noexcept;

    float oversampling = 2.0f;
    BlepMixer mixer;
    ParamHelper& settings;
    float sampleRate = 44100.0f;
    BlepOsc saw;
    BlepOsc sawPulse8;
    BlepOsc sawPulse2;
    BlepOsc pulse;
    BlepOsc pulseRamp;
    BlepOsc subOctave;
    BlepOsc subPulse2;
    BlepOsc subPulse4;
    BlepOsc subTwoOctaves;
    int32_t noiseSeed = 12;
    TriangleLfo pwmLfo;
    float incrementScale = 1.0f / 88200.0f;
    float lfoRateScale = 0.5f;
    float cachedIncrement = 0.0f;
    float cachedSpecialIncrement = 0.0f;
    bool isUnison = false;
    float pulseWidth = 0.0f;
    float lfoValue = 0.0f;
    float cachedPitch = 0.0f;
    float cachedSpecialPitch = 0.0f;
    // The ring the corrections go into, and the slot the current call writes from.
    BlepMixer* ringOwner = nullptr;
    int ringPosition = 0;

private:
    float cachedIncrementFor (float pitch, float& lastPitch, float& lastIncrement) const noexcept;
    float increment (float pitch) noexcept;
    float specialIncrement (float pitch, float k, float env, float lfo, const Frame& f) noexcept;
    static float specialOffset (float env, float lfo, const Frame& f) noexcept;
    float specialIncrementAt (float pitch, float k, float offset) noexcept;
    float naiveValue (float k, float k2, const Frame& f) noexcept;
    template <int calls>
    bool restingCalls (float k, float k2, const Frame& f, float* naive) noexcept;
    float call (float k, float k2, const Frame& f) noexcept;
    void fullPair (float k, float k2, const Frame& f, float& first, float& second) noexcept;
    void planRest (const Frame& f) noexcept;
    float sawSection (float k, const Frame& f) noexcept;
    void updatePulseWidth (float k, const Frame& f) noexcept;
    float subSection (float k, const Frame& f) noexcept;
    float pulseSection (float k2, const Frame& f) noexcept;
    float rampSection (float k2, bool sync, float amplitude) noexcept;
};
