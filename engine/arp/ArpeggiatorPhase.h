#pragma once

#include "engine/modulators/RateText.h"

#include <atomic>

// Step clock of the arpeggiator: a phase 0..1 that advances by `increment`
// per sample, at a free rate in Hz or a tempo-synced note value.
class ArpeggiatorPhase
{
public:
    ArpeggiatorPhase();

    // Free rate: setting^3 mapped onto 0.5..25 Hz; sets rateText.
    void setRate (float setting);
    // Synced: note value n of the 18-entry table at the phase's bpm.
    void setSyncedValue (int n);
    // Stores the rate; the caller re-derives the increment (ArpSeqController).
    void setSampleRate (float newSampleRate);
    // Advances by one sample; true when the phase passed 1 (a step is due).
    inline bool advance()
    {
        phase += increment.load (std::memory_order_relaxed);
        if (phase >= 1.0)
        {
            phase -= 1.0;
            if (phase >= 1.0 || phase < 0.0)
                phase = 0.0;
            return true;
        }
        if (phase < 0.0)
            phase = 0.0;
        return false;
    }

    static constexpr int syncedValueCount = 18;
    // Text and steps-per-sixteenth factor of synced value n (0..17); false
    // outside the table.
    static bool syncedValue (int n, const char** text, double* factor);

    float minRate = 0.5f;
    float maxRate = 25.0f;
    // The phase and the host beat belong to the audio thread; the clock's settings are also
    // written by parameter changes, which may come from another thread.
    double phase = 0.0;
    std::atomic<double> increment { 0.0 };
    std::atomic<float> sampleRate { 44100.0f };
    std::atomic<double> factor { 1.0 };
    std::atomic<double> bpm { 120.0 };
    double sixteenthsPerBeat = 4.0;
    bool hostBeat = false;
    std::atomic<bool> syncOn { false };
    RateText rateText { "-" };
};
