/*
 * Computes cookbook low- and high-pass biquad coefficients for FilterBase::process. needsUpdate
 * caches the last frequency, q and gain flag, so a call with unchanged arguments returns at once.
 * setSampleRate spoils that cache so the next call recomputes at the new rate, and omegaFor limits
 * the frequency before it becomes an angle.
 */
#include "engine/effects/FilterBase.h"

#include "engine/effects/StateVariableFilter.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float minQ = 0.001f;
}

FilterBase::FilterBase (float fs)
    : sampleRate ((fs > 0.0f && std::isfinite (fs)) ? fs : 44100.0f)
{
}

void FilterBase::setSampleRate (float newSampleRate)
{
    // Zero, negative or non-finite rates fall back to 44100 Hz.
    sampleRate = (newSampleRate > 0.0f && std::isfinite (newSampleRate)) ? newSampleRate : 44100.0f;
    lastFrequency = -1.0f;   // force the next calcCoefficients
}

void FilterBase::reset()
{
    x1 = x2 = x3 = y1 = y2 = 0.0;
}

bool FilterBase::needsUpdate (float frequency, float q, float gain)
{
    // Only whether gain is nonzero is compared, so a gain change from 3 to 6 keeps the old
    // amplitude until frequency or q also changes.
    const bool gainFlag = gain != 0.0f;
    if (frequency == lastFrequency && q == lastQ && gainFlag == lastGainFlag)
        return false;
    lastFrequency = frequency;
    lastQ = q;
    lastGainFlag = gainFlag;
    amplitude = (float) std::pow (10.0, (double) gain / 40.0);
    return true;
}

double FilterBase::omegaFor (float frequency) const
{
    // The tone control reaches 20010 Hz, above Nyquist at 22.05 and 32 kHz,
    // where the cookbook design loses its stability; keep it below.
    const double f = std::fmin (std::fmax ((double) frequency, (double) StateVariableFilter::minCutoffHz),
                                (double) StateVariableFilter::maxCutoffRatio * sampleRate);
    return 2.0 * pi * f / (double) sampleRate;
}

void FilterLowPass::calcCoefficients (float frequency, float q, float gain)
{
    if (! needsUpdate (frequency, q, gain))
        return;
    const double w = omegaFor (frequency);
    const double cw = std::cos (w);
    // q is floored at minQ so q = 0 cannot divide by zero.
    const double alpha = std::sin (w) / (2.0 * std::fmax (q, minQ));
    const double a0 = 1.0 + alpha;
    // Every coefficient is divided by a0, so process treats the leading denominator term as 1.
    b0 = (1.0 - cw) * 0.5 / a0;
    b1 = (1.0 - cw) / a0;
    b2 = b0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
}

void FilterHighPass::calcCoefficients (float frequency, float q, float gain)
{
    if (! needsUpdate (frequency, q, gain))
        return;
    const double w = omegaFor (frequency);
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * std::fmax (q, minQ));
    const double a0 = 1.0 + alpha;
    b0 = (1.0 + cw) * 0.5 / a0;
    b1 = -(1.0 + cw) / a0;
    b2 = b0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
}
