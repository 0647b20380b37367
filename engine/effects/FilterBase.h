#pragma once

// Second-order filter of the reverb's tone stage (low-pass and high-pass of
// the audio-EQ cookbook). The filter runs one sample late: its output at
// sample n is the standard biquad applied to the input delayed by one sample.
// Coefficients are recomputed only when frequency, q or the gain flag change.
class FilterBase
{
public:
    explicit FilterBase (float sampleRate);
    virtual ~FilterBase() = default;

    // Recomputes the coefficients when anything changed; the gain is turned
    // into an amplitude that the low- and high-pass types do not use.
    virtual void calcCoefficients (float frequency, float q, float gain) = 0;

    void setSampleRate (float newSampleRate);
    void reset();

    inline float process (float x)
    {
        const double y = b0 * x1 + b1 * x2 + b2 * x3 - a1 * y1 - a2 * y2;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return (float) y;
    }

    float sampleRate;
    // Normalised by a0; kept in double so that a 10 Hz section at 192 kHz
    // keeps its poles where they belong.
    double a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, y1 = 0.0, y2 = 0.0;
    float lastQ = -1.0f;
    bool lastGainFlag = false;
    float lastFrequency = -1.0f;
    float amplitude = 1.0f;

protected:
    // True when the arguments differ from the ones last used (and stores them).
    bool needsUpdate (float frequency, float q, float gain);
    // omega for the frequency, kept below Nyquist at every rate.
    double omegaFor (float frequency) const;
};

class FilterLowPass : public FilterBase
{
public:
    using FilterBase::FilterBase;
    void calcCoefficients (float frequency, float q, float gain) override;
};

class FilterHighPass : public FilterBase
{
public:
    using FilterBase::FilterBase;
    void calcCoefficients (float frequency, float q, float gain) override;
};
