#pragma once

#include "engine/modulators/Lfo.h"
#include "engine/modulators/RateText.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The global LFO shared by all voices: six waveforms, a free rate or 32
// tempo-synced note values, a delayed fade-in after the first key of a
// phrase, restart on note-on, inversion, and alignment to the host position.
//
// The parameter mapping writes the settings on whichever thread changes a
// parameter; the engine steps the LFO on the audio thread once per sample
// (after the voices, which read `output` and `delayGain`).
class LfoHandler
{
public:
    enum Waveform
    {
        triangle = 0,
        sine = 1,
        risingSaw = 2,
        square = 3,
        sampleAndHold = 4,
        noise = 5
    };

    static constexpr int syncedValueCount = 32;

    LfoHandler();
    virtual ~LfoHandler() = default;

    // Rate setting 0..1: free 0.0149..61 Hz, or one of 32 note values at the
    // host tempo while `sync` is set. Sets rateHz, the text and the increment.
    void setRate (float setting);

    std::string getRateText() const { return rateText.get(); }

    // Sample rate: rebuilds increment, delay step and smoothers; restarts the delay.
    void setSampleRate (float fs);

    // Host tempo: a new tempo recomputes the rate (a tempo of 0 or less, or
    // not a number, counts as 120 BPM for synced rates).
    void setBpm (float newBpm);

    // While the host plays: with `sync` set, the phase follows the host
    // position in quarter notes (negative during pre-roll).
    void alignToHostPosition (double positionQuarters);

    // Note-on (voice manager): restart the wave when `trigger` is set, and the
    // delay when the note starts a new phrase (no voice was gated).
    void restartForNote (bool newPhrase);

    // One sample.
    void process();

    // Text and cycles-per-sixteenth factor of synced value n (0..31).
    static bool syncedValue (int n, const char** text, double* factor);

    std::atomic<float> rateHz { 1.0f };
    std::atomic<float> rateSetting { 0.0f };
    float output = 0.0f;
    std::atomic<int> waveform { triangle };
    std::unique_ptr<Lfo> lfo;
    float delayGain = 0.0f;
    float delayStep = 1.02f / 44100.0f;
    int32_t delayCount = 0;
    float sampleRate = 44100.0f;
    std::atomic<float> invert { 1.0f };
    RateText rateText { "-" };
    std::atomic<bool> trigger { false };
    std::atomic<float> delaySetting { 0.0f };
    std::atomic<float> delayTime { 0.0f };
    std::atomic<bool> sync { false };
    std::atomic<float> bpm { 1.0f };

private:
    float effectiveBpm() const;
};
