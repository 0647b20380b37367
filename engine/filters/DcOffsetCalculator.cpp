#include "engine/filters/DcOffsetCalculator.h"
#include <algorithm>
#include <cmath>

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
    hp5.cutoff = 5.0f;
    hp8.cutoff = 8.0f;
    setSampleRate (44100.0f);
}

void DcOffsetCalculator::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    hp5.setSampleRate (fs);
    hp8.setSampleRate (fs);
}

void DcOffsetCalculator::process (float& left, float& right) noexcept
{
    // Only the high-pass: an offset added here at note-on, however it is derived, reaches the
    // output as a low thump under every chord.
    left -= OnePole::lowPass (hp5.stateLeft, hp5.coefficient, left);
    right -= OnePole::lowPass (hp5.stateRight, hp5.coefficient, right);
}

float DcOffsetCalculator::settlingLowPass8 (float& state, float& share, float x) noexcept
{
    // A voice's first note: its low-pass starts at 0 while the oscillator's offset is there from
    // the first sample, and the high-pass would hand the difference on as a decaying offset, a
    // thump. Divided by the share of the state that is input, the low-pass is the weighted mean
    // of the input so far, which is where it would stand had it been running all along.
    // The very first sample goes through as the plain low-pass has it: a mean of that sample
    // alone would take all of it and silence it, so a note would start a sample late.
    const bool first = share == 0.0f;
    const float low = OnePole::lowPass (state, hp8.coefficient, x);
    const float weight = OnePole::lowPass (share, hp8.coefficient, 1.0f);
    if (share >= 0.999f)
    {
        // Settled (after about 140 ms): the state takes the mean it stands for and the plain
        // low-pass goes on from there without a step.
        state /= share;
        share = 1.0f;
    }
    return first ? low : low / weight;
}
