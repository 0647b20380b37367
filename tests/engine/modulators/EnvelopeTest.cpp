/*
 * Checks the envelope's rate table and its per-sample behaviour through tick(), whose arguments
 * are a rate and a level for attack, break and decay in turn, then the release rate and the gate.
 * The level only moves at control steps of roughly 181.5 samples at 44.1 kHz, so several tests
 * count samples or steps rather than seconds. The last group proves that a voice which coasts
 * between control steps with coast(), asks ticksBeforeStep() how long it may do so and settles the
 * countdown with skipTicks() stays equal, sample for sample, to an envelope ticked every sample.
 */
#include "engine/modulators/Envelope.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

// The table saturates at both ends: times up to 0.003 give the fastest rate 4.0, while 1.0 and
// above and any negative time give rate 0. Since 0.501 lands on the same entry as 0.5, times are
// quantised.
TEST (EnvelopeCalcCoef, MapsTimesThroughTheRateTable)
{
    struct Case
    {
        float time;
        double rate;
        double tolerance;
    };
    const Case cases[] = {
        { 0.0f, 4.0, 0.0 },
        { 0.001f, 4.0, 0.0 },
        { 0.003f, 4.0, 0.0 },
        { 0.004f, 0.0045322834645669, 1e-9 }, // q = 1: between 0.0048 and 0.0014
        { 0.1f, 0.0013858267716535, 1e-9 },   // q = 13
        { 0.5f, 0.0000538582677165, 1e-10 },  // q = 64
        { 0.501f, 0.0000538582677165, 1e-10 },
        { 0.8f, 0.0000033281889764, 1e-12 }, // q = 102: just above the 0.8 breakpoint
        { 1.0f, 0.0, 0.0 },
        { 1.001f, 0.0, 0.0 },
        { 1.01f, 0.0, 0.0 },  // outside the table
        { -0.1f, 0.0, 0.0 },
    };
    // The tolerance is the absolute one plus a relative 1e-7, so float rounding of the larger
    // rates does not fail these near-exact expectations.
    for (const auto& c : cases)
        EXPECT_NEAR (Envelope::calcCoef (c.time), c.rate, c.tolerance + 1e-7 * c.rate) << "time " << c.time;
}

namespace
{
// Runs an attack at rate 0 (the slowest) and records the sample indices at which the level moved.
std::vector<int> levelChangeTimes (double fs, int samples)
{
    // Break, decay and release also get rate 0, but the gate stays true, so within the run only
    // the attack is exercised.
    Envelope env;
    env.setSampleRate (fs);
    env.trigger();
    std::vector<int> changes;
    // Starting below any level makes the first tick count as a change, which the caller expects at
    // index 0.
    float last = -1.0f;
    for (int i = 0; i < samples; ++i)
    {
        const auto out = env.tick (0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, true, 1.0);
        if (out.level != last)
            changes.push_back (i);
        last = out.level;
    }
    return changes;
}
} // namespace

// A control step is not a whole number of samples: 48000 / 197.53 is about 243 steps per second,
// so 44100 Hz gives 181.5 samples and 96000 Hz about 395.1. The gaps between level changes
// therefore alternate between the floor and one more.
TEST (Envelope, StepsAtTheControlRateWhateverTheSampleRate)
{
    struct Case
    {
        double fs;
        int shortStep;
    };
    for (const Case c : { Case { 44100.0, 181 }, Case { 96000.0, 395 } })
    {
        const auto changes = levelChangeTimes (c.fs, static_cast<int> (c.fs));
        // One second holds about 243 steps, so more than 200 changes means the rate-0 attack moves
        // at every step.
        ASSERT_GT (changes.size(), 200u);
        EXPECT_EQ (changes[0], 0) << "the first step comes at once";
        for (size_t i = 1; i < changes.size(); ++i)
        {
            const int gap = changes[i] - changes[i - 1];
            EXPECT_TRUE (gap == c.shortStep || gap == c.shortStep + 1) << c.fs << " gap " << gap;
        }
    }
}

// The attack time is fixed in seconds, so the sample count scales with fs. The 40-second cap ends
// the loop if the attack never finishes.
TEST (Envelope, FullAttackAtRateZeroTakesItsMaximumTimeAtAnyRate)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        Envelope env;
        env.setSampleRate (fs);
        env.trigger();
        int samples = 0;
        while (env.state == Envelope::attack && samples < static_cast<int> (40 * fs))
        {
            env.tick (0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, true, 1.0);
            ++samples;
        }
        EXPECT_NEAR (samples / fs, 33.3, 0.02) << fs;
    }
}

TEST (Envelope, ReleaseEndsAtExactlyZeroAndCountsIdleSamples)
{
    Envelope env;
    env.setSampleRate (44100.0);
    env.trigger();
    const double fast = Envelope::calcCoef (0.0f);
    // 2000 samples are about 11 control steps at 44.1 kHz, enough for rate 4.0 to pass attack,
    // break and decay and land exactly on the sustain level.
    for (int i = 0; i < 2000; ++i)
        env.tick (fast, 1.0, fast, 0.8, fast, 0.6, fast, true, 1.0);
    EXPECT_EQ (env.state, Envelope::sustain);
    EXPECT_DOUBLE_EQ (env.level, 0.6);

    const double release = Envelope::calcCoef (0.3f);
    int samples = 0;
    // One minute bounds the loop in case the release never reaches idle.
    while (env.state != Envelope::idle && samples < 44100 * 60)
    {
        const auto out = env.tick (fast, 1.0, fast, 0.8, fast, 0.6, release, false, 1.0);
        ++samples;
        // The tick that enters idle must already output exactly zero, not a small remainder of the
        // release curve.
        if (env.state == Envelope::idle)
            EXPECT_EQ (out.level, 0.0f);
    }
    ASSERT_EQ (env.state, Envelope::idle);
    EXPECT_EQ (env.level, 0.0);
    // The idle counter starts at zero on the tick that enters idle, and isSilent() stays false
    // until the counter has run long enough.
    EXPECT_EQ (env.idleSamples, 0);
    EXPECT_FALSE (env.isSilent());

    for (int i = 0; i < 400; ++i)
        env.tick (fast, 1.0, fast, 0.8, fast, 0.6, release, true, 1.0); // a true gate never leaves idle
    EXPECT_EQ (env.idleSamples, 400);
    EXPECT_EQ (env.state, Envelope::idle);
    EXPECT_TRUE (env.isSilent()); // more than two control steps (about 363 samples)
}

TEST (Envelope, IdleCounterSaturatesInsteadOfWrapping)
{
    Envelope env;
    env.setSampleRate (44100.0);
    // Starting one below the maximum, five idle ticks would overflow a plain int increment. The
    // counter must stop at the maximum and still report silence.
    env.idleSamples = std::numeric_limits<int>::max() - 1;
    for (int i = 0; i < 5; ++i)
        env.tick (0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, false, 1.0);
    EXPECT_EQ (env.idleSamples, std::numeric_limits<int>::max());
    EXPECT_TRUE (env.isSilent());
}

TEST (Envelope, SegmentsFollowTheirLevelsAndRetriggerKeepsTheLevel)
{
    Envelope env;
    env.setSampleRate (44100.0);
    env.trigger();
    // 4.0 is what calcCoef returns for the shortest times.
    const double fast = 4.0;
    const double slow = Envelope::calcCoef (0.5f);

    // Attack to 0.5 at once, then a break that rises (break level above attack level).
    env.tick (fast, 0.5, slow, 0.9, fast, 0.2, fast, true, 1.0);
    EXPECT_EQ (env.state, Envelope::breakSegment);
    EXPECT_DOUBLE_EQ (env.level, 0.5);
    // 182 ticks cover at least one full control step at 44.1 kHz, so the slow break has moved up
    // from 0.5 but has not reached 0.9.
    for (int i = 0; i < 182; ++i)
        env.tick (fast, 0.5, slow, 0.9, fast, 0.2, fast, true, 1.0);
    EXPECT_GT (env.level, 0.5);
    EXPECT_LT (env.level, 0.9);

    // Releasing the gate during the break goes straight to release; a trigger then climbs from
    // the current level while the smoothed output restarts from 0.
    env.tick (fast, 0.5, slow, 0.9, fast, 0.2, slow, false, 1.0);
    EXPECT_EQ (env.state, Envelope::release);
    const double held = env.level;
    // trigger() zeroes the smoother but not level, so the new attack starts from the held value
    // and the smoothed output trails the level on the first tick.
    env.trigger();
    EXPECT_EQ (env.smoother.output, 0.0f);
    EXPECT_EQ (env.level, held);
    const auto out = env.tick (slow, 1.0, slow, 0.9, fast, 0.2, slow, true, 1.0);
    EXPECT_EQ (env.state, Envelope::attack);
    EXPECT_GT (out.level, held);
    EXPECT_LT (out.smoothed, out.level);
}

namespace
{
// Drives two envelopes through the same events: one ticked every sample, the other as a voice
// drives it between control steps (coast() while ticksBeforeStep() allows, the countdown settled
// by skipTicks() before the next real tick). Both must agree at every sample.
struct CoastCase
{
    const char* name;
    double fs;
    // decayRate is passed for both the break and the decay segment in every tick, so this one
    // field drives both.
    double attackRate, decayRate, releaseRate;
    std::vector<int> gateFlips; // samples at which the gate changes (it starts open)
    std::vector<int> triggers;  // samples before which trigger() is called
    std::vector<int> retriggers;
    int samples;
};

// run counts how many more samples the coasting envelope may go without a real tick. pending
// counts how many coasted samples it still owes to skipTicks(). Both return to zero whenever it
// must tick for real.
void expectCoastingMatchesTicking (const CoastCase& c)
{
    Envelope ticked, coasted;
    for (auto* env : { &ticked, &coasted })
    {
        env->setSampleRate (c.fs);
        env->trigger();
    }
    const auto has = [] (const std::vector<int>& v, int n) { return std::find (v.begin(), v.end(), n) != v.end(); };
    bool gate = true;
    int run = 0, pending = 0;
    // runGate is the gate at the last real tick. Any change ends coasting, since ticksBeforeStep()
    // was asked about that gate only.
    bool runGate = gate;
    int coastedSamples = 0;
    for (int n = 0; n < c.samples; ++n)
    {
        if (has (c.gateFlips, n))
            gate = ! gate;
        const bool restart = has (c.triggers, n) || has (c.retriggers, n);
        // A restart must see both envelopes with the same countdown, so the owed samples are
        // settled first. Clearing run forces the next sample to tick for real.
        if (restart)
        {
            coasted.skipTicks (pending); // a voice settles its envelopes before it starts them
            pending = run = 0;
        }
        for (auto* env : { &ticked, &coasted })
        {
            if (has (c.triggers, n))
                env->trigger();
            if (has (c.retriggers, n))
                env->retrigger();
        }

        // These are captured before ticked advances, because coasted is compared after skipTicks()
        // but before its own tick.
        const double countdownBefore = ticked.stepCountdown;
        const int idleBefore = ticked.idleSamples;
        const auto expected = ticked.tick (c.attackRate, 1.0, c.decayRate, 0.7, c.decayRate, 0.4, c.releaseRate, gate, 1.0);
        float smoothed;
        if (run > 0 && gate == runGate)
        {
            --run;
            ++pending;
            ++coastedSamples;
            smoothed = coasted.coast();
        }
        else
        {
            coasted.skipTicks (pending);
            pending = 0;
            // The comparisons are exact: skipTicks() must land on the very same countdown and idle
            // count.
            ASSERT_EQ (coasted.stepCountdown, countdownBefore) << c.name << " at sample " << n;
            ASSERT_EQ (coasted.idleSamples, idleBefore) << c.name << " at sample " << n;
            smoothed = coasted.tick (c.attackRate, 1.0, c.decayRate, 0.7, c.decayRate, 0.4, c.releaseRate, gate, 1.0).smoothed;
            // Coasting is allowed for as many samples as ticksBeforeStep() reports can pass
            // without reaching a control step.
            run = coasted.ticksBeforeStep (gate);
            runGate = gate;
        }
        ASSERT_EQ (smoothed, expected.smoothed) << c.name << " at sample " << n;
        ASSERT_EQ (coasted.level, ticked.level) << c.name << " at sample " << n;
        ASSERT_EQ (coasted.state, ticked.state) << c.name << " at sample " << n;
    }
    // The samples still owed are settled so the final counters can be compared.
    coasted.skipTicks (pending);
    EXPECT_EQ (coasted.stepCountdown, ticked.stepCountdown) << c.name;
    EXPECT_EQ (coasted.idleSamples, ticked.idleSamples) << c.name;
    // This keeps the comparison from passing trivially with a ticksBeforeStep() that never allows
    // coasting.
    EXPECT_GT (coastedSamples, c.samples / 2) << c.name << ": most samples coast";
}
} // namespace

// The cases put gate changes one sample before, at and after the step at sample 395 and flicker
// the gate within one step. They also retrigger during decay, release and idle, at 44.1, 48 and 96
// kHz.
TEST (Envelope, CoastingBetweenControlStepsMatchesTickingEverySample)
{
    const double instant = Envelope::calcCoef (0.0f);
    const double slow = Envelope::calcCoef (0.3f);
    const double medium = Envelope::calcCoef (0.1f);
    // At 48 kHz a control step is 197.53 samples: steps at 0, 198, 395, 593, 790, ...
    const CoastCase cases[] = {
        { "attack 0, release mid step", 48000.0, instant, instant, instant, { 1000 }, {}, {}, 3000 },
        { "note-off during the attack, mid step", 48000.0, slow, medium, medium, { 300 }, {}, {}, 6000 },
        { "note-off at a step's sample", 48000.0, slow, medium, medium, { 395 }, {}, {}, 3000 },
        { "note-off one sample before a step", 48000.0, slow, medium, medium, { 394 }, {}, {}, 3000 },
        { "note-off one sample after a step", 48000.0, slow, medium, medium, { 396 }, {}, {}, 3000 },
        { "legato retrigger during the decay", 48000.0, instant, slow, medium, {}, {}, { 1111 }, 4000 },
        { "new note during the release", 48000.0, medium, medium, slow, { 700 }, { 1500 }, { 1500 }, 5000 },
        { "gate flickering within one step", 48000.0, medium, medium, medium, { 200, 201, 250, 260, 2000 }, {}, {}, 4000 },
        { "retrigger out of idle keeps the idle countdown", 44100.0, instant, instant, instant, { 10 }, {}, { 2345 }, 4000 },
        { "96 kHz, everything mid step", 96000.0, medium, slow, medium, { 1234 }, { 3001 }, { 3001, 3500 }, 8000 },
    };
    for (const auto& c : cases)
        expectCoastingMatchesTicking (c);
}
