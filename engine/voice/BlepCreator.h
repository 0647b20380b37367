#pragma once
#include <array>

// The band-limited step table shared by every oscillator: the integral of a Blackman-windowed
// sinc, 128 points per sample over 16 samples on each side of the step, running from about 0 to
// exactly 1 and passing 0.5 at its centre. Built once when the engine is initialised.
class BlepCreator
{
public:
    static constexpr int pointCount = 4097;
    static constexpr int pointsPerSample = 128;

    BlepCreator();

    const float* getTable() const noexcept { return table.data(); }

    float sampleRate = 44100.0f;
    float ratio = 1.0884354f; // 48000 / 44100
    int points = pointCount;
    std::array<float, pointCount> table {};
};
