#pragma once

#include "engine/effects/StateVariableFilter.h"

#include <vector>

// One line of the stereo chorus: the input is band-limited (fourth-order 6 kHz
// low-pass, a level dip that follows the sweep, 50 Hz high-pass), stored, and
// read back at a delay that a triangle LFO sweeps between 0.53 ms and 3.71 ms,
// with first-order all-pass interpolation of the fractional read.
class Chorus
{
public:
    // phase sets the LFO start (lfoValue = 4 * phase); rate and delayTime are
    // accepted for the record but the line always uses 0.5/fs and 5.3 ms.
    Chorus (float sampleRate, float phase, float rate, float delayTime);

    // Makes room in the line for rates up to maxSampleRate (allocates; never shrinks).
    void reserveFor (float maxSampleRate);

    // Starts again at the rate with an empty line, its filters at rest and the LFO at
    // 4 * phase. Never allocates: above the reserved rate the line is cut to the room it has.
    void restart (float sampleRate, float phase);

    // One sample; returns the delayed (wet) signal only.
    float process (float input);

    std::vector<float> buffer;
    int writePosition = 0;
    int bufferLength = 0;
    float output = 0.0f;
    float sampleRate = 44100.0f;
    float delayTimeMs = 5.3f;
    float delaySamples = 0.0f;
    float fraction = 0.0f;
    float lastOutput = 0.0f;
    StateVariableFilter lowPass1;
    StateVariableFilter lowPass2;
    StateVariableFilter highPass;
    float lfoValue = 0.0f;
    float lfoRate = 0.0f;       // LFO step per sample; the engine sets it every sample
    float lfoDirection = 1.0f;

    // 2 * floor(fs * 0.0053), but never shorter than the longest read needs
    // (the sweep starts above its range at lfoValue 4), so that low host rates
    // still get a usable line.
    static int lengthForRate (float sampleRate);
};
