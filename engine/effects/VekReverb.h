#pragma once

#include "engine/effects/FilterBase.h"
#include "engine/effects/ReverbParts.h"

#include <memory>
#include <vector>

// The reverb network: mono pre-delay, tone filters, six pairs of modulated
// feedback lines (one of each pair per channel) summed with alternating signs,
// and eleven all-pass diffusers per channel.
class VekReverb
{
public:
    static constexpr int lineCount = 6;
    static constexpr int allPassCount = 11;

    struct Settings
    {
        float preDelay = 0.0f;         // 0..1
        float size = 0.823f;           // 0.03..1
        float lowPassAmount = 1.0f;    // 0..1
        float highPassAmount = 0.0f;   // 0..1
        float room = 0.6f;
        float modulationDepth = 0.1f;
    };

    // Reserves room for the rate and runs at it.
    explicit VekReverb (float sampleRate);

    // Makes room in every line for rates up to maxSampleRate (allocates; never
    // shrinks).
    void reserveFor (float maxSampleRate);

    // Runs at the rate from now on with empty lines and filters at rest. Never
    // allocates: above the reserved rate the lines are cut to their room.
    void setSampleRate (float sampleRate);

    // Empties the twelve lines and the 22 all-passes (the pre-delay line, the
    // filters and the damping states keep their contents).
    void clear();

    // One sample: returns the wet signal of both channels in wetLeft/wetRight
    // (before the wet gain).
    void process (float left, float right, const Settings& settings, float& wetLeft, float& wetRight);

    // Smallest prime not below n (n below 4 is returned as it is).
    static int nextPrime (int n);

    float gainTable[17];
    float timeTable[17];
    ReverbLine preDelayLine;
    float lastRoom = -1.0f;
    ReverbLine linesLeft[lineCount];
    ReverbLine linesRight[lineCount];
    std::vector<NoiseGenerator> modulatorsLeft;
    std::vector<NoiseGenerator> modulatorsRight;
    ReverbAllPass allPassLeft[allPassCount];
    ReverbAllPass allPassRight[allPassCount];
    std::unique_ptr<FilterHighPass> highPass;
    std::unique_ptr<FilterLowPass> lowPass;
    float sampleRate = 44100.0f;

private:
    struct Lengths
    {
        int preDelay = 0;
        int left[lineCount] {};
        int right[lineCount] {};
        int allPass[allPassCount] {};
    };
    static Lengths lengthsFor (float sampleRate);

    // One line of a pair: the even lines are added, the odd ones subtracted (Negative), and
    // their modulation swings the other way. sizeTerm is size * 0.497.
    template <bool Negative>
    inline float runLine (ReverbLine& line, NoiseGenerator& modulator, float input, const Settings& s, float sizeTerm);

    // The tone amounts the two filters were last given (NaN: give them again).
    float lastHighPassAmount = -1.0f, lastLowPassAmount = -1.0f;
};
