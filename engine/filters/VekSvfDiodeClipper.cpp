#include "engine/filters/VekSvfDiodeClipper.h"
#include "engine/common/FastMath.h"
#include <algorithm>
#include <cmath>

namespace
{
// The clipper curve sigma(v) * v, built from rational approximations of a sine ripple and of
// tanh. Those approximations only describe a clipper up to the curve's first maximum; beyond it
// the curve folds back and eventually changes sign, which drove the filter's denominator
// through zero. Past the maximum the curve is therefore held at its peak (a hard limit), which
// keeps the gain positive and bounded and leaves the curve untouched below the peak.
inline float clipperCurve (float v, bool hardClip) noexcept
{
    const float a = (31.4f * v) * (31.4f * v);
    const float p = 0.01256f * v * (((479249.0f * a - 52785432.0f) * a + 1640635904.0f) * a - 11511340032.0f)
                    / (-11511340032.0f - a * ((18361.0f * a + 3177720.0f) * a + 277920704.0f));
    const float scale = hardClip ? 8.0f : 3.0f;
    const float c = hardClip ? 0.8f : 0.75f;
    const float b = (scale * v) * (scale * v);
    const float t = c * v * (((b + 378.0f) * b + 17325.0f) * b + 135135.0f)
                    / (((28.0f * b + 3150.0f) * b + 62370.0f) * b + 135135.0f);
    return p + t;
}

// Positions of the curve's first maximum for both variants, and its value there.
constexpr float softPeakState = 0.39265535f;
constexpr float hardPeakState = 0.26855292f;
const float softPeakValue = clipperCurve (softPeakState, false);
const float hardPeakValue = clipperCurve (hardPeakState, true);

constexpr float stateStart = 0.0001f;
} // namespace

VekSvfDiodeClipper::VekSvfDiodeClipper()
{
    seed = vek::seedFromRand();
    peakState = softPeakState;
    peakValue = softPeakValue;
}

namespace
{
__attribute__ ((always_inline)) inline float clipperGainOf (float v, bool hardClip) noexcept
{
    if (v == 0.0f)
        return 1.0f;
    const float magnitude = std::abs (v);
    const float peakState = hardClip ? hardPeakState : softPeakState;
    if (magnitude > peakState)
        return (hardClip ? hardPeakValue : softPeakValue) / magnitude;

    // (p + t) / v with the common factor v cancelled and both rational terms over one
    // denominator: one division instead of three on the filter's per-step path.
    const float a = (31.4f * v) * (31.4f * v);
    const float sineNumerator = 0.01256f * (((479249.0f * a - 52785432.0f) * a + 1640635904.0f) * a - 11511340032.0f);
    const float sineDenominator = -11511340032.0f - a * ((18361.0f * a + 3177720.0f) * a + 277920704.0f);
    const float scale = hardClip ? 8.0f : 3.0f;
    const float c = hardClip ? 0.8f : 0.75f;
    const float b = (scale * v) * (scale * v);
    const float tanhNumerator = c * ((((b + 378.0f) * b + 17325.0f) * b + 135135.0f));
    const float tanhDenominator = ((28.0f * b + 3150.0f) * b + 62370.0f) * b + 135135.0f;
    return (sineNumerator * tanhDenominator + tanhNumerator * sineDenominator) / (sineDenominator * tanhDenominator);
}
} // namespace

float VekSvfDiodeClipper::clipperGain (float v) const noexcept { return clipperGainOf (v, hardClip); }

float VekSvfDiodeClipper::clipPeakState (bool hardClipOn) noexcept { return hardClipOn ? hardPeakState : softPeakState; }
float VekSvfDiodeClipper::clipPeakValue (bool hardClipOn) noexcept { return hardClipOn ? hardPeakValue : softPeakValue; }

void VekSvfDiodeClipper::takeVariant (bool hardClipOn) noexcept
{
    hardClip = hardClipOn;
    lastHardClip = hardClipOn ? 1 : 0;
    peakState = hardClipOn ? hardPeakState : softPeakState;
    peakValue = hardClipOn ? hardPeakValue : softPeakValue;
}

__attribute__ ((always_inline)) inline float VekSvfDiodeClipper::step (float& a, float& b, float x) noexcept
{
    const float sigma = clipperGainOf (a, hardClip);
    const float t = sigma * (a - b * g + x * g) / (sigma * loopGain + 2.0f * g);
    const float lp = b + t * g;
    a = 2.0f * t - a;
    b = lp + t * g;
    return lp;
}

float VekSvfDiodeClipper::processMono (float x) noexcept
{
    const float oldS1 = s1;
    const float lp = step (s1, s2, x);
    bandOut = bandOutAfter (oldS1); // (t - s1 before the step) / g
    return lp;
}

void VekSvfDiodeClipper::processSatDiodeReverse (float* left, float* right, int) noexcept
{
    *left = step (s1Left, s2Left, *left * inputGain);
    *right = step (s1Right, s2Right, *right * inputGain);
}

void VekSvfDiodeClipper::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    inverseSampleRate = 1.0f / fs;
    jitterSmoother.setSampleRate (fs);
    resetStates();
}

void VekSvfDiodeClipper::resetStates() noexcept
{
    s1 = s2 = s1Left = s2Left = s1Right = s2Right = stateStart;
    bandOut = 0.0f;
}
