#pragma once
#include <array>

// The band-limited step table shared by every oscillator: the integral of a Blackman-windowed
// sinc, 128 points per sample over 16 samples on each side of the step, running from about 0 to
// exactly 1 and passing 0.5 at its centre. Built once when the engine is initialised.
// The table rearranged for adding a step's corrections to an oscillator's 32-slot ring at once:
// for one point within a sample, the 31 points a whole sample apart that reach the ring's other
// slots, then a point that adds nothing (value 1, slope 0: its correction is exactly 0), each
// with the slope to the table's next point.
struct BlepStepRow
{
    alignas (16) float value[32];
    alignas (16) float slope[32];
};

class BlepCreator
{
public:
    static constexpr int pointCount = 4097;
    static constexpr int pointsPerSample = 128;

    BlepCreator();

    const float* getTable() const noexcept { return table.data(); }
    // Row i: the step i/128 of a sample ago.
    const BlepStepRow* getRows() const noexcept { return rows.data(); }

    float sampleRate = 44100.0f;
    float ratio = 1.0884354f; // 48000 / 44100
    int points = pointCount;
    std::array<float, pointCount> table {};
    std::array<BlepStepRow, pointsPerSample + 1> rows {};
};
