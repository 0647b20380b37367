#pragma once
#include "engine/common/ParamChangeUtil.h"
#include <cmath>
#include <limits>

// Five-segment contour generator: attack, break, decay, sustain, release, then idle.
//
// The contour advances in control steps of 243 per second whatever the sample rate; a short
// one-pole smoother softens the steps at the output. Segment speeds are rates per sample at
// 44100 Hz as produced by calcCoef.
class Envelope
{
public:
    enum State
    {
        attack = 0,
        breakSegment = 1,
        decay = 2,
        sustain = 3,
        release = 4,
        idle = 5
    };

    struct Output
    {
        float smoothed; // the output the voices use
        float level;    // the unsmoothed contour
    };

    Envelope();
    virtual ~Envelope() = default;

    // Maps a 0..1 time setting to a per-sample rate at 44100 Hz through a ten-segment table.
    static double calcCoef (float time);

    void setSampleRate (double fs);

    // Starts a contour from the current level; the smoothed output restarts from 0.
    void trigger() noexcept;

    // Enters the attack state only, keeping level, countdown and smoother (legato retrigger).
    void retrigger() noexcept { state = attack; }

    // Once per sample. Returns the smoothed output and the unsmoothed level.
    //
    // Most samples fall between two control steps of a sounding contour and only move the
    // countdown and the smoother: that path is inline; the rest (state changes, steps, idling)
    // is in step(), with the same result.
    inline Output tick (double attackRate, double attackLevel, double breakRate, double breakLevel,
                        double decayRate, double sustainLevel, double releaseRate, bool gate,
                        double timeFactor) noexcept
    {
        if (state != idle && (gate || state == release) && stepCountdown - 1.0 > 0.0)
        {
            stepCountdown -= 1.0;
            const float x = static_cast<float> (level);
            return { smoother.step (x), x };
        }
        return step (attackRate, attackLevel, breakRate, breakLevel, decayRate, sustainLevel, releaseRate, gate, timeFactor);
    }

    // The number of following ticks with this gate that take tick()'s inline path, or count
    // idle samples without reaching a control step: between them the output only moves the
    // smoother towards the unchanged level. A caller may take such ticks as coast() and settle
    // their countdown later with skipTicks(); the result is the same as ticking each.
    int ticksBeforeStep (bool gate) const noexcept
    {
        if (state != idle && ! gate && state != release)
            return 0; // the release starts at the next tick
        if (! (stepCountdown > 1.0))
            return 0;
        const double ticks = std::ceil (stepCountdown) - 1.0;
        return ticks < 1.0e6 ? static_cast<int> (ticks) : 1000000;
    }

    // One of the ticks counted by ticksBeforeStep(), except for the countdown.
    float coast() noexcept { return smoother.step (static_cast<float> (level)); }

    // The countdown (and an idle contour's idle count) of n ticks taken as coast().
    void skipTicks (int n) noexcept
    {
        stepCountdown -= static_cast<double> (n);
        if (state == idle)
            idleSamples = idleSamples > std::numeric_limits<int>::max() - n ? std::numeric_limits<int>::max() : idleSamples + n;
    }

    // True once the contour has been idle for more than two control steps.
    bool isSilent() const noexcept { return state == idle && idleSamples > silentAfter; }

    double controlRate = 243.0;
    double attackMaxTime = 33.3;
    double breakMaxTime = 33.3;
    double decayMaxTime = 33.3;
    double releaseMaxTime = 33.3;
    int state = idle;
    double level = 0.0;
    double sampleRate = 44100.0;
    double rateScale = 0.0;
    double samplesPerStep = 1.0;
    double stepCountdown = 0.0;
    ParamChangeUtil smoother { 22.0f, 44100.0f };
    int idleSamples = 10000000; // saturates instead of wrapping after hours of idling
    // The whole idle samples that still count as sounding: for a whole count n, n > 2 steps
    // exactly when n > floor (2 steps). Kept by setSampleRate.
    int silentAfter = 2; // samplesPerStep 1

private:
    Output step (double attackRate, double attackLevel, double breakRate, double breakLevel, double decayRate,
                 double sustainLevel, double releaseRate, bool gate, double timeFactor) noexcept;
};
