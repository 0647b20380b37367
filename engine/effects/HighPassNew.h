#pragma once

// Switchable one-pole high-pass of the master chain (HPF switch positions 1..3:
// 3, 200 and 800 Hz). The coefficient needs a tangent, so it is recomputed only
// when the wanted cutoff differs from the one it was computed for.
class HighPassNew
{
public:
    float sampleRate = 44100.0f;
    float cutoff = 0.2f;       // Hz; the value `coefficient` belongs to
    float coefficient = 0.0f;
    float stateLeft = 0.0f;
    float stateRight = 0.0f;

    HighPassNew();

    void setSampleRate (float newSampleRate);
    // Stores the cutoff and recomputes the coefficient when it changed.
    void setCutoff (float newCutoff);
    void reset();

    // Filters one stereo sample in place (topology-preserving one-pole).
    inline void process (float& left, float& right)
    {
        left = tick (left, stateLeft);
        right = tick (right, stateRight);
    }

private:
    void computeCoefficient();

    inline float tick (float x, float& state) const
    {
        const float v = (x - state) * coefficient;
        const float low = state + v;
        state = low + v;
        return x - low;
    }
};
