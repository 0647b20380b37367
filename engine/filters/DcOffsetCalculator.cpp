#include "engine/filters/DcOffsetCalculator.h"
#include <algorithm>
#include <cmath>
#include <limits>

void DcOffsetCalculator::OnePole::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    // Keep the pre-warp argument below the tangent's pole even at absurdly low rates.
    const float argument = std::min (3.1415927f * cutoff / fs, 1.5f);
    const float G = std::tan (argument);
    coefficient = G / (G + 1.0f);
}

DcOffsetCalculator::DcOffsetCalculator()
{
    lp28.cutoff = 28.0f;
    hp5.cutoff = 5.0f;
    lp2k.cutoff = 2000.0f;
    hp8.cutoff = 8.0f;
    setSampleRate (44100.0f);
}

void DcOffsetCalculator::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    levelSmoother.setSampleRate (fs);
    lp28.setSampleRate (fs);
    hp5.setSampleRate (fs);
    lp2k.setSampleRate (fs);
    hp8.setSampleRate (fs);
    block = static_cast<int> (blockScale) * static_cast<int> (fs * 0.0016666667f);
}

void DcOffsetCalculator::process (float& left, float& right) noexcept
{
    // Level detector on the mid signal.
    const float mid = (left + right) * 0.5f;
    const float low = OnePole::lowPass (lp2k.stateLeft, lp2k.coefficient, mid);

    const int n = samplesSinceNote;
    if (samplesSinceNote < std::numeric_limits<int>::max())
        ++samplesSinceNote; // saturates: a note held for days must not wrap back into the window

    level *= (-2.3999999f / sampleRate + 1.0f);
    if (n >= 2 * block)
        levelSmoother.step (level);

    if (n < 20 * block - 1)
    {
        level = std::max (level, std::abs (low));
        if (armed < 1.0f)
            armed = 1.0f;
    }

    const float d = armed * levelSmoother.output;
    const float low28 = OnePole::lowPass (lp28.stateLeft, lp28.coefficient, 0.6f * d);
    const float offset = -low28;
    left += offset;
    right += offset;

    left -= OnePole::lowPass (hp5.stateLeft, hp5.coefficient, left);
    right -= OnePole::lowPass (hp5.stateRight, hp5.coefficient, right);
}
