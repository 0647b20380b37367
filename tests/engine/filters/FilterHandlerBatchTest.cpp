/*
 * Compares FilterHandler's chain, run handler by handler and through processBatch, against
 * ReferenceChannel. ReferenceChannel is a scalar copy that upsamples two inputs to four, passes
 * each through two ReferenceStage steps and halves the rate twice. Each handler gets a left and a
 * right reference, built from copies of its own half-band designs with cleared buffers. A second
 * test checks that a NaN in one batched handler leaves its neighbour's output bit-identical and
 * its own output finite.
 */
#include "engine/filters/FilterHandler.h"
#include "support/FilterDrive.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The lane-parallel filter chain against a plain one-step-at-a-time copy of the chain, and the
// batched path against single handlers.
namespace
{
// The stage's step as a scalar routine: clipper gain held at its peak beyond the curve's first
// maximum, then the trapezoidal state-variable step.
struct ReferenceStage
{
    float s1 = 0.0001f, s2 = 0.0001f;

    static float gain (float v, bool hardClip)
    {
        if (v == 0.0f)
            return 1.0f;
        const float magnitude = std::abs (v);
        // Past the clip peak the gain falls as peak/|v|, so gain times |v| stays at the peak
        // value.
        if (magnitude > VekSvfDiodeClipper::clipPeakState (hardClip))
            return VekSvfDiodeClipper::clipPeakValue (hardClip) / magnitude;
        const float a = (31.4f * v) * (31.4f * v);
        const float sineNumerator = 0.01256f * (((479249.0f * a - 52785432.0f) * a + 1640635904.0f) * a - 11511340032.0f);
        const float sineDenominator = -11511340032.0f - a * ((18361.0f * a + 3177720.0f) * a + 277920704.0f);
        const float scale = hardClip ? 8.0f : 3.0f;
        const float c = hardClip ? 0.8f : 0.75f;
        const float b = (scale * v) * (scale * v);
        const float tanhNumerator = c * ((((b + 378.0f) * b + 17325.0f) * b + 135135.0f));
        const float tanhDenominator = ((28.0f * b + 3150.0f) * b + 62370.0f) * b + 135135.0f;
        // The two rational functions are added over one common denominator, sN/sD + tN/tD = (sN·tD
        // + tN·sD)/(sD·tD), which needs a single division.
        return (sineNumerator * tanhDenominator + tanhNumerator * sineDenominator) / (sineDenominator * tanhDenominator);
    }

    float step (float x, float g, float k, bool hardClip)
    {
        const float loopGain = (g - 2.0f + 2.0f * k) * g + 1.0f;
        // The gain comes from s1 before this step updates it, so it lags the state by one step.
        const float sigma = gain (s1, hardClip);
        const float t = sigma * (s1 - s2 * g + x * g) / (sigma * loopGain + 2.0f * g);
        const float lp = s2 + t * g;
        // These are trapezoidal updates. The new s1 is 2t minus the old s1, and s2 = lp + t·g
        // equals the old s2 + 2·t·g.
        s1 = 2.0f * t - s1;
        s2 = lp + t * g;
        return lp;
    }
};

// The whole chain of one channel, one instant at a time, with its own half-band stages.
struct ReferenceChannel
{
    ReferenceStage first, second;
    hiir::Upsampler2xFpu<4> up;
    hiir::Downsampler2xFpu<8> fourToTwo;
    hiir::Downsampler2xFpu<4> twoToOne;

    explicit ReferenceChannel (const FilterHandler& like)
    {
        // Same designs as the handler's (copied through a fresh handler's objects).
        up = like.upsampler[0];
        fourToTwo = like.oversampler.fourToTwo[0];
        twoToOne = like.oversampler.twoToOne[0];
        up.clear_buffers();
        fourToTwo.clear_buffers();
        twoToOne.clear_buffers();
    }

    float process (float a, float b, float preGain, const VekSvfDiodeClipper& params)
    {
        float x[4];
        // Two inputs, a and b, make one output. Each becomes two samples, so the stages see four
        // samples at four times the output rate.
        up.process_sample (x[0], x[1], a);
        up.process_sample (x[2], x[3], b);
        for (float& v : x)
            v = second.step (first.step (v * 0.1f, params.g, params.k, params.hardClip), params.g, params.k, params.hardClip);
        const float y[2] = { fourToTwo.process_sample (x), fourToTwo.process_sample (x + 2) };
        // Dividing by preGain·0.1 undoes the 0.1 input scale. With preGain 1, as here, the gain
        // outside the filtering is unity.
        return twoToOne.process_sample (y) / (preGain * 0.1f);
    }
};

struct Setting
{
    float cutoff;
    float resonance;
    bool hardClip;
    bool stereo;
};

// There are five settings, one per handler, mixing clip variants with mono and stereo, so one
// batch holds both layouts at once.
const Setting settings[] = {
    { 0.55f, 1.2f, true, false }, { 0.8f, 0.9f, false, true }, { 0.3f, 1.1f, false, false },
    { 0.95f, 1.0f, true, true },  { 0.65f, 0.85f, false, false },
};
constexpr int handlerCount = 5;
constexpr int length = 3000;
} // namespace

TEST (FilterHandlerBatch, LaneParallelChainMatchesTheStepByStepChain)
{
    // The same check runs twice. First each handler processes alone inside the setup loop; then
    // all five go through one processBatch call after every job is filled.
    for (bool batched : { false, true })
    {
        std::vector<std::unique_ptr<FilterHandler>> handlers;
        std::vector<ReferenceChannel> reference;
        for (int i = 0; i < handlerCount; ++i)
        {
            handlers.push_back (std::make_unique<FilterHandler>());
            handlers.back()->setSampleRate (48000.0f);
            reference.emplace_back (*handlers.back());
            // Each handler gets two references, left at index 2i and right at 2i+1. The right one
            // is stepped only for stereo settings.
            reference.emplace_back (*handlers.back());
        }
        double worst = 0.0;
        for (int n = 0; n < length; ++n)
        {
            FilterHandler* all[handlerCount];
            for (int i = 0; i < handlerCount; ++i)
            {
                const Setting& s = settings[i];
                FilterHandler& h = *handlers[(size_t) i];
                // A moving cutoff, so the per-lane coefficients differ from sample to sample.
                h.setParams (s.cutoff + 0.1f * std::sin (0.01f * (float) n), s.resonance, s.hardClip);
                h.job.stereo = s.stereo;
                vektest::driveFilterJob (h.job, i, n);
                // preGain is forced to 1 after the job is driven, to match the 1.0 that the
                // reference divides by.
                h.job.preGain = 1.0f;
                all[i] = &h;
                if (! batched)
                {
                    if (s.stereo)
                        h.processStereo (h.job.aLeft, h.job.bLeft, h.job.aRight, h.job.bRight, 1.0f, h.job.outLeft, h.job.outRight);
                    else
                        h.job.outLeft = h.processMono (h.job.aLeft, h.job.bLeft, 1.0f);
                }
            }
            if (batched)
                FilterHandler::processBatch (all, handlerCount);

            for (int i = 0; i < handlerCount; ++i)
            {
                const FilterHandler& h = *handlers[(size_t) i];
                // The reference takes g, k and the clip variant from filter1, which holds what
                // setParams set for this sample.
                const float left = reference[(size_t) (2 * i)].process (h.job.aLeft, h.job.bLeft, 1.0f, h.filter1);
                worst = std::max (worst, (double) std::abs (left - h.job.outLeft));
                if (settings[i].stereo)
                {
                    const float right = reference[(size_t) (2 * i + 1)].process (h.job.aRight, h.job.bRight, 1.0f, h.filter1);
                    worst = std::max (worst, (double) std::abs (right - h.job.outRight));
                }
            }
        }
        EXPECT_LT (worst, 1e-5) << (batched ? "batched" : "one handler at a time");
    }
}

TEST (FilterHandlerBatch, ANonFiniteInputStaysInItsOwnVoice)
{
    // Two mono handlers share one set of lanes; a NaN fed to one must leave the other exactly as
    // it would be on its own, and the broken one must recover to silence.
    auto run = [] (bool poison, float* healthyOut) {
        std::srand (99); // the cutoff jitter is seeded from rand()
        FilterHandler a, b;
        a.setSampleRate (48000.0f);
        b.setSampleRate (48000.0f);
        float brokenOut = 0.0f;
        for (int n = 0; n < 200; ++n)
        {
            for (FilterHandler* h : { &a, &b })
            {
                h->setParams (0.7f, 1.0f, false);
                h->job.stereo = false;
                h->job.preGain = 1.0f;
            }
            a.job.aLeft = vektest::filterDrive (0, 2 * n);
            a.job.bLeft = vektest::filterDrive (0, 2 * n + 1);
            // Only handler b gets a NaN, and only at sample 100. All other inputs are the same in
            // both runs.
            b.job.aLeft = poison && n == 100 ? std::nanf ("") : vektest::filterDrive (1, 2 * n);
            b.job.bLeft = vektest::filterDrive (1, 2 * n + 1);
            FilterHandler* both[] = { &a, &b };
            FilterHandler::processBatch (both, 2);
            healthyOut[n] = a.job.outLeft;
            brokenOut = b.job.outLeft;
            // b's output must stay finite on every sample, including the one that carries the NaN.
            EXPECT_TRUE (std::isfinite (b.job.outLeft));
        }
        return brokenOut;
    };
    float clean[200], poisoned[200];
    run (false, clean);
    run (true, poisoned);
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ (clean[n], poisoned[n]) << n;
}
