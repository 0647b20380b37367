/*
 * Computes the coefficients of the trapezoidal state-variable filter. Each setter stores its value
 * and recomputes at once, without checking whether the value changed. prewarp limits the cutoff,
 * and Coefficients::update adjusts g or k for the gain types before deriving a1..a3 and the output
 * mix.
 */
#include "engine/effects/StateVariableFilter.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float minQ = 0.001f;
}

float StateVariableFilter::prewarp (float frequency, float sampleRate)
{
    const float fs = (sampleRate > 0.0f && std::isfinite (sampleRate)) ? sampleRate : 44100.0f;
    // A non-finite frequency becomes minCutoffHz; after that, 20000 Hz at a 32000 Hz rate is cut
    // to 15680 Hz.
    float f = std::isfinite (frequency) ? frequency : minCutoffHz;
    f = std::fmin (std::fmax (f, minCutoffHz), maxCutoffRatio * fs);
    return (float) std::tan (pi * (double) f / (double) fs);
}

void StateVariableFilter::Coefficients::setGain (float gainFactor)
{
    A = gainFactor;
    // A zero or negative gain gives a root of 0.
    sqrtA = gainFactor < FLT_MIN ? 0.0f : std::sqrt (gainFactor);
}

void StateVariableFilter::Coefficients::update (float frequency, float q, FLT_TYPE type, float sampleRate)
{
    if (type < LOWPASS || type > HIGHSHELF)
        return;

    float g = prewarp (frequency, sampleRate);
    const float safeQ = std::fmax (q, minQ);
    float k = 1.0f / safeQ;

    // A bell's damping shrinks as its gain rises; a low shelf with sqrtA 0 keeps g rather than
    // dividing by zero, while a high shelf's g then becomes 0.
    if (type == BELL)
        k = A > FLT_MIN ? 1.0f / (safeQ * A) : k;
    else if (type == LOWSHELF && sqrtA > 0.0f)
        g /= sqrtA;
    else if (type == HIGHSHELF)
        g *= sqrtA;

    // With g = 1 and k = 2 (q 0.5): a1 = 1/4, a2 = 1/4, a3 = 1/4.
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;

    switch (type)
    {
        case LOWPASS:   m0 = 0.0f; m1 = 0.0f;                  m2 = 1.0f; break;
        case BANDPASS:  m0 = 0.0f; m1 = 1.0f;                  m2 = 0.0f; break;
        case HIGHPASS:  m0 = 1.0f; m1 = -k;                    m2 = -1.0f; break;
        case NOTCH:     m0 = 1.0f; m1 = -k;                    m2 = 0.0f; break;
        case PEAK:      m0 = 1.0f; m1 = -k;                    m2 = -2.0f; break;
        case ALLPASS:   m0 = 1.0f; m1 = -2.0f * k;             m2 = 0.0f; break;
        case BELL:      m0 = 1.0f; m1 = k * (A * A - 1.0f);    m2 = 0.0f; break;
        case LOWSHELF:  m0 = 1.0f; m1 = k * (A - 1.0f);        m2 = A * A - 1.0f; break;
        case HIGHSHELF: m0 = A * A; m1 = k * (1.0f - A) * A;   m2 = 1.0f - A * A; break;
    }
}

void StateVariableFilter::setup (FLT_TYPE newType, float newFrequency, float newQ, float newSampleRate)
{
    type = newType;
    frequency = newFrequency;
    q = newQ;
    sampleRate = newSampleRate;
    updateCoefficients();
}

void StateVariableFilter::setFrequency (float newFrequency)
{
    frequency = newFrequency;
    updateCoefficients();
}

void StateVariableFilter::setQ (float newQ)
{
    q = newQ;
    updateCoefficients();
}

void StateVariableFilter::setGain (float gainFactor)
{
    coefficients.setGain (gainFactor);
    updateCoefficients();
}

void StateVariableFilter::setSampleRate (float newSampleRate)
{
    // Only the coefficients change; s1 and s2 keep their values until reset.
    sampleRate = newSampleRate;
    updateCoefficients();
}

void StateVariableFilter::updateCoefficients()
{
    coefficients.update (frequency, q, type, sampleRate);
}

void StateVariableFilter::reset()
{
    s1 = s2 = 0.0f;
}
