#pragma once

// Linear trapezoidal (zero-delay-feedback) state-variable filter: one two-pole
// record with per-type output mixing. The master chain uses it for the fixed
// 0.8 Hz high-pass, the bell equaliser and the bass boost; the chorus for its
// input filters.
class StateVariableFilter
{
public:
    enum FLT_TYPE : int
    {
        LOWPASS = 0,
        BANDPASS = 1,
        HIGHPASS = 2,
        NOTCH = 3,
        PEAK = 4,
        ALLPASS = 5,
        BELL = 6,
        LOWSHELF = 7,
        HIGHSHELF = 8
    };

    // The highest cutoff, as a fraction of the sample rate, that any pre-warped
    // filter of the engine is tuned to. tan(pi * f / fs) turns negative past
    // Nyquist and the filter would run away, so every cutoff is kept below it.
    static constexpr float maxCutoffRatio = 0.49f;
    static constexpr float minCutoffHz = 0.001f;

    // g = tan(pi * frequency / sampleRate) with the frequency limited to
    // (0, maxCutoffRatio * sampleRate): finite and positive at every rate.
    static float prewarp (float frequency, float sampleRate);

    struct Coefficients
    {
        float a1 = 0.8712248f;
        float a2 = 0.06216945f;
        float a3 = 0.0044363304f;
        float m0 = 0.0f;
        float m1 = 0.0f;
        float m2 = 1.0f;
        float A = 1.0f;      // linear gain factor of bell and shelves
        float sqrtA = 1.0f;

        // Recomputes a1..a3 and the mix for the type; a type above 8 keeps the
        // coefficients as they are.
        void update (float frequency, float q, FLT_TYPE type, float sampleRate);
        // A and its square root (0 for an A too small to take a root of).
        void setGain (float gainFactor);
    };

    float s1 = 0.0f;
    float s2 = 0.0f;
    float frequency = 1000.0f;
    float q = 0.5f;
    FLT_TYPE type = LOWPASS;
    float sampleRate = 44100.0f;
    bool active = true;
    Coefficients coefficients;

    // Stores type, frequency, q and rate and recomputes the coefficients.
    void setup (FLT_TYPE newType, float newFrequency, float newQ, float newSampleRate);
    void setFrequency (float newFrequency);
    void setQ (float newQ);
    void setGain (float gainFactor);
    void setSampleRate (float newSampleRate);
    void updateCoefficients();
    void reset();

    inline float process (float x)
    {
        const Coefficients& c = coefficients;
        const float t3 = x - s2;
        const float t1 = c.a1 * s1 + c.a2 * t3;
        const float t2 = s2 + c.a2 * s1 + c.a3 * t3;
        s1 = 2.0f * t1 - s1;
        s2 = 2.0f * t2 - s2;
        return c.m0 * x + c.m1 * t1 + c.m2 * t2;
    }
};
