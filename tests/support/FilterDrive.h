#pragma once
#include "engine/filters/FilterHandler.h"
#include <cmath>

namespace vektest
{
// A loud, bright input for the voice filter's tests: a slightly detuned saw per channel with a
// little noise, sample n.
inline float filterDrive (int channel, int n)
{
    const float phase = std::fmod (0.0071f * (float) n * (1.0f + 0.013f * (float) channel), 1.0f);
    const float noise = std::sin (12.9898f * (float) (n + 1000 * channel)) * 43758.547f;
    return 3.0f * (phase - 0.5f) + 0.2f * (noise - std::floor (noise) - 0.5f);
}

// Handler i's four sub-samples of sample n (two per channel), each channel its own signal.
inline void driveFilterJob (FilterHandler::Job& job, int i, int n)
{
    job.aLeft = filterDrive (2 * i, 2 * n);
    job.bLeft = filterDrive (2 * i, 2 * n + 1);
    job.aRight = filterDrive (2 * i + 1, 2 * n);
    job.bRight = filterDrive (2 * i + 1, 2 * n + 1);
}
} // namespace vektest
