#pragma once
#include "engine/common/FastMath.h"
#include "engine/common/ParamChangeUtil.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

// One state-variable low-pass stage with a diode-clipper nonlinearity in its feedback path,
// run at four times the voice's sample rate. The clipper raises the damping as the first state
// grows, so even a negative damping (resonance above 1) gives a bounded self-oscillation.
class VekSvfDiodeClipper
{
public:
    VekSvfDiodeClipper();

    // Sets the clipper variant, the integrator coefficient g (from a 0..1 cutoff with a small
    // smoothed random jitter) and the damping k = 2 - 2 * resonance.
    // Called every sample: the jitter is new each time, while the frequency of the cutoff and the
    // clipper peak of the variant are worked out again only when these change.
    void setParamsVintage (float cutoff, float resonance, bool hardClipOn) noexcept
    {
        if (hardClipOn != lastHardClip)
            takeVariant (hardClipOn);
        if (cutoff != lastCutoff)
        {
            lastCutoff = cutoff;
            const float c = std::clamp (cutoff, -0.3f, 1.0f); // NaN is caught by the limits below
            float f = cutoffScale * 440.0f * vek::fastPow2 ((127.0f * c - 57.0f) * semitoneScale);
            f = std::max (f, 2.0f);
            f = std::min (f, 0.5f * sampleRate);
            if (! (f >= 2.0f))
                f = 2.0f;
            cachedFrequency = f;
        }

        const float frequency = cachedFrequency;
        const float jitter = static_cast<float> (vek::randomStep (seed)) * 4.656612873077393e-10f * frequency;
        const float smoothedJitter = jitterSmoother.step (jitter);

        float h = inverseSampleRate * 3.1415927f * (0.1f * smoothedJitter + frequency);
        h = std::min (h, maxWarpArgument);
        const float l = h * h;
        g = h * (((l - 378.0f) * l + 17325.0f) * l - 135135.0f) / (((28.0f * l - 3150.0f) * l + 62370.0f) * l - 135135.0f);
        k = std::max (2.0f - 2.0f * resonance, minDamping);
        if (std::isnan (k))
            k = 2.0f;
        updateDerived();
    }

    // Copies the coefficient, the damping and the clipper variant of another stage.
    void copyParamsFrom (const VekSvfDiodeClipper& other) noexcept
    {
        g = other.g;
        k = other.k;
        hardClip = other.hardClip;
        loopGain = other.loopGain;
        peakState = other.peakState;
        peakValue = other.peakValue;
    }

    // The band-pass value of a one-channel step that started from s1Before and left s1:
    // (t - s1Before) / g with t = (s1 + s1Before) / 2.
    float bandOutAfter (float s1Before) const noexcept { return (0.5f * (s1 + s1Before) - s1Before) / g; }

    // Two-channel step: the inputs (times inputGain) are read from and the low-pass outputs
    // written back to *left and *right. The filter-type argument is not used.
    void processSatDiodeReverse (float* left, float* right, int filterType = 0) noexcept;

    // One-channel step on s1, s2; returns the low-pass output.
    float processMono (float x) noexcept;

    void setSampleRate (float fs) noexcept;

    // Clears all six states to their start value (used after a non-finite value was found).
    void resetStates() noexcept;

    // Clipper gain for a state value: about (0.25 tanh(3v) + 0.0004 sin(31.4v)) / v, or
    // (0.1 tanh(8v) + 0.0004 sin(31.4v)) / v with the hard clipper.
    float clipperGain (float v) const noexcept;

    // The state magnitude at which the clipper curve reaches its peak, and the peak itself;
    // beyond it the curve is held (see clipperGain).
    static float clipPeakState (bool hardClipOn) noexcept;
    static float clipPeakValue (bool hardClipOn) noexcept;

    float s1 = 0.0001f, s2 = 0.0001f;
    float s1Left = 0.0001f, s2Left = 0.0001f;
    float s1Right = 0.0001f, s2Right = 0.0001f;
    float g = 7.9176173f;
    float k = 2.0f;
    float bandOut = 0.0f; // of the last processMono() step (the voices' batched steps leave it alone)
    float sampleRate = 44100.0f;
    float cutoffScale = 0.25f;
    float inputGain = 1.0f;
    int32_t seed = 12;
    float lastCutoff = -1.0f;
    float cachedFrequency = -1.0f;
    float semitoneScale = 0.083333336f;
    float inverseSampleRate = 1.0f / 44100.0f;
    bool hardClip = false;
    // clipPeakState (hardClip) and clipPeakValue (hardClip), kept by setParamsVintage.
    float peakState = 0.0f, peakValue = 0.0f;
    ParamChangeUtil jitterSmoother { 20.0f, 44100.0f };

    // Per-sample value derived from g and k, so each of the eight steps per sample skips it.
    float loopGain = (7.9176173f - 2.0f + 4.0f) * 7.9176173f + 1.0f; // (g - 2 + 2k) g + 1

private:
    // The pre-warped coefficient uses a rational approximation of tan(h), whose pole sits near
    // pi/2. At the lowest host rates the cutoff limit (half the sample rate, plus up to 10 %
    // jitter) would reach it; h is kept below it. From 22050 Hz up the limit is never reached.
    static constexpr float maxWarpArgument = 1.3f;

    // Below this damping the filter's denominator could reach zero; resonance arguments up to
    // about 1.45 never get there.
    static constexpr float minDamping = -0.9f;

    // The variant the clipper peak was last taken for (-1 until the first call).
    int lastHardClip = -1;
    void takeVariant (bool hardClipOn) noexcept;

    void updateDerived() noexcept { loopGain = (g - 2.0f + 2.0f * k) * g + 1.0f; }

    inline float step (float& a, float& b, float x) noexcept;
};
