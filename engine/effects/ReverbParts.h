#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Building blocks of the reverb network.

// A delay line with a one-pole damping state; also the pre-delay line.
struct ReverbLine
{
    float damping = 0.0f;
    std::vector<float> buffer;
    int readIndex = 0;
    int previousReadIndex = 0;
    int writeIndex = 0;
    int length = 0;
    float state = 0.0f;

    // Sets the length (and empties the line); never allocates within the room
    // that reserve made, and a longer length is cut to that room.
    void allocate (int newLength, float newDamping);
    // Makes room for lines up to maxLength samples (allocates; never shrinks).
    void reserve (int maxLength);
    void clear();
};

// Random triangle modulator bouncing between -1 and +1 with a random leg time.
struct NoiseGenerator
{
    int32_t seed = 0;
    float value = 1.001f;
    float step = 0.0f;
    float period = 0.0f;
    int periodSamples = 1;
    float sampleRate = 44100.0f;

    NoiseGenerator (float sampleRate, int index);

    // Starts again at the rate, keeping the random sequence where it is.
    void restart (float sampleRate, int index);

    inline float tick()
    {
        if (value >= 1.0f)
            step = -1.0f / (nextLegScale() * (float) periodSamples);
        if (value <= -1.0f)
            step = 1.0f / (nextLegScale() * (float) periodSamples);
        value += step;
        return value;
    }

private:
    // u * 0.75 + 0.25 with u uniform in 0..1 from the next random step.
    float nextLegScale();
};

// Schroeder all-pass diffuser with coefficient 0.68.
struct ReverbAllPass
{
    float coefficient = 0.68f;
    std::vector<float> buffer;
    int length = 0;
    int writeIndex = 0;

    // As ReverbLine: never allocates within the reserved room.
    void allocate (int newLength);
    void reserve (int maxLength);
    void clear();

    inline float process (float a)
    {
        float& stored = buffer[(size_t) writeIndex];
        const float d = stored;
        const float v = coefficient * d + a;
        stored = v;
        if (++writeIndex >= length)
            writeIndex = 0;
        return d - coefficient * v;
    }
};
