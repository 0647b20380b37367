#pragma once

#include "engine/common/ParamChangeUtil.h"

#include <atomic>
#include <cstdint>

// Wave generator of the global LFO: a phase over 255 units per cycle, four
// wave tables (257 entries, the last one closing the cycle), sample and hold,
// noise, and the two smoothers that round off the steps.
struct Lfo
{
    Lfo();

    enum Table
    {
        sineTable = 0,
        triangleTable = 1,
        sawTable = 2,
        squareTable = 3
    };
    static constexpr int tableSize = 257;
    static constexpr double cycleUnits = 255.0;

    // Takes the rate for both smoothers (their outputs restart from 0).
    void setSampleRate (float fs);
    // A new sample-and-hold value (range -2..2) from the next random step.
    void drawHoldValue();

    double phase = 0.0;
    double value = 0.0;
    double smoothed = 0.0;
    // Per-sample phase step: rate * 255 / sample rate. Written by the rate
    // setter on whichever thread changes the rate.
    std::atomic<double> increment { 0.0 };
    float sampleRate = 44100.0f;
    float holdValue = 0.0f;
    int32_t seed;
    ParamChangeUtil waveSmoother { 20.0f, 44100.0f };
    ParamChangeUtil noiseSmoother { 4.0f, 44100.0f };
    bool wrapped = false;
    float tables[4][tableSize];
};
