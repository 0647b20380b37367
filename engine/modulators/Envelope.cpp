/*
 * Implements the contour's rate lookup, sample-rate setup, trigger and the slow path of the
 * per-sample step. step() counts idle samples and forces release when the gate drops. Only when
 * the countdown runs out does it move the level by one control step, scaled to the samples that
 * step covers. Otherwise the held level just passes through the smoother. setSampleRate must run
 * before stepping: with the default rateScale of 0, every segment stands still.
 */
#include "engine/modulators/Envelope.h"
#include <cmath>
#include <limits>

namespace
{
// Rate table: time setting (0..1) to rate per sample at 44100 Hz.
constexpr double tableX[] = { 0.0, 0.1, 0.25, 0.35, 0.5, 0.6, 0.65, 0.75, 0.8, 0.9, 1.0 };
// Rates fall as the setting grows; the final 0.0 means the slowest setting adds nothing beyond
// each segment's floor term.
constexpr double tableRate[] = { 0.0048, 0.0014, 0.0005, 0.0002, 0.000055, 0.000026,
                                 0.0000158, 0.00000618, 0.0000034, 0.00000112, 0.0 };
constexpr int tablePoints = 11;

constexpr double oneOver44100 = 2.2675736961451248e-5;
constexpr double decayFloorScale = 3.779289343399742e-5;
} // namespace

Envelope::Envelope() = default;

double Envelope::calcCoef (float time)
{
    // Quantizes to 128 steps. Example: time 0.5 gives floor (64.0) = 64, so x = 0.504, which lies
    // 0.039 into the 0.5..0.6 segment; the rate is about 0.0000539.
    const float scaled = std::floor (time * 127.0f + 0.5f);
    // Rejects NaN and values outside int range before the cast.
    if (! (scaled > -2147483648.0f && scaled < 2147483647.0f))
        return 0.0;
    const int q = static_cast<int> (scaled);
    if (q == 0)
        return 4.0; // a full-scale jump within one control step
    const double x = q * (1.0 / 127.0);
    // A negative x, or an x above 1, matches no segment and yields 0.
    for (int i = 0; i < tablePoints - 1; ++i)
    {
        if (x >= tableX[i] && x <= tableX[i + 1])
        {
            const double f = (x - tableX[i]) / (tableX[i + 1] - tableX[i]);
            return tableRate[i] + (tableRate[i + 1] - tableRate[i]) * f;
        }
    }
    return 0.0;
}

void Envelope::setSampleRate (double fs)
{
    sampleRate = fs;
    // At 48000 Hz this is about 197.5 samples per step, and silentAfter becomes floor (395.06) =
    // 395.
    samplesPerStep = fs / controlRate;
    const double twoSteps = std::floor (2.0 * samplesPerStep);
    silentAfter = twoSteps >= 0.0 && twoSteps < 1.0e9 ? static_cast<int> (twoSteps) : 1000000000;
    // At 88200 Hz rateScale is 0.5, so each control step moves the level by the same amount per
    // second as at 44100 Hz.
    rateScale = static_cast<double> (44100.0f / static_cast<float> (fs));
    smoother.setSampleRate (static_cast<float> (fs));
}

void Envelope::trigger() noexcept
{
    // A countdown of 0 makes the next step() take a control step at once.
    stepCountdown = 0.0;
    state = attack;
    smoother.output = 0.0f;
}

Envelope::Output Envelope::step (double attackRate, double attackLevel, double breakRate, double breakLevel,
                                 double decayRate, double sustainLevel, double releaseRate, bool gate,
                                 double timeFactor) noexcept
{
    if (state == idle)
    {
        if (idleSamples < std::numeric_limits<int>::max())
            ++idleSamples;
    }
    else if (! gate)
    {
        state = release;
    }

    stepCountdown -= 1.0;
    if (! (stepCountdown > 0.0))
    {
        // Adding samplesPerStep keeps the fractional remainder, so steps stay on average fs /
        // controlRate samples apart.
        if (stepCountdown < 0.0)
            stepCountdown += samplesPerStep;

        const double stepScale = samplesPerStep * rateScale * timeFactor;
        switch (state)
        {
            case attack:
                // The floor term keeps attack moving even at rate 0. From 0 it reaches 1 after
                // attackMaxTime seconds (33.3 by default).
                level += stepScale * (attackRate + oneOver44100 / attackMaxTime);
                if (level >= attackLevel)
                {
                    level = attackLevel;
                    state = breakSegment;
                }
                break;

            case breakSegment:
            {
                // The break segment may rise or fall, so its direction and stop test follow
                // breakLevel relative to attackLevel.
                const bool up = breakLevel >= attackLevel;
                const double delta = stepScale * (breakRate + oneOver44100 / breakMaxTime);
                level += up ? delta : -delta;
                if ((up && level >= breakLevel) || (! up && level <= breakLevel))
                {
                    level = breakLevel;
                    state = decay;
                }
                break;
            }

            case decay:
            {
                const bool up = sustainLevel >= breakLevel;
                const double distance = std::abs (level - sustainLevel);
                // The speed is proportional to the remaining distance, plus a term that stays
                // above zero as the distance shrinks, so sustain is reached in finite time.
                const double delta = stepScale * (decayRate * distance + decayFloorScale * (0.16 + distance) / decayMaxTime);
                level += up ? delta : -delta;
                if ((up && level >= sustainLevel) || (! up && level <= sustainLevel))
                {
                    level = sustainLevel;
                    state = sustain;
                }
                break;
            }

            case sustain:
                level = sustainLevel;
                break;

            case release:
            {
                const double releaseScale = static_cast<double> (static_cast<float> (releaseMaxTime) * 26460.002f);
                // The level is pulled toward -0.16 rather than 0, so it crosses the 0.00001
                // threshold in finite time.
                level += stepScale * (-releaseRate * level + (-0.16 - level) / releaseScale);
                if (level < 0.00001)
                {
                    level = 0.0;
                    // Restarting the idle count makes isSilent() wait another two control steps.
                    idleSamples = 0;
                    state = idle;
                }
                break;
            }

            case idle:
                level = 0.0;
                break;

            default:
                break;
        }
    }

    const float x = static_cast<float> (level);
    return { smoother.step (x), x };
}
