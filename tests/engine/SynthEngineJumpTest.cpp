// Settings that jump from their maximum to their minimum in one block, as a host's automation
// can make them: a held chord through the bell equaliser and the effects, all at their maximum,
// then some of them set to their minimum between two samples. The output on the way must stay near
// the levels before the jump and after it has settled.
#include "support/FakePresetProcessor.h"
#include "engine/SynthEngine.h"

#include "core/AudioProcessorDummy.h"
#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/VekConstants.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace
{
// The engine asks nothing of the preset side here.
using NoPresets = vektest::FakePresetProcessor;

constexpr float sampleRate = 48000.0f;
constexpr int chord[] = { 48, 55, 60, 64 };
constexpr int lead = (int) (0.25f * sampleRate); // past the engine's start-up fade-in
constexpr int beforeJump = (int) (0.3f * sampleRate);
constexpr int measuredBefore = (int) (0.05f * sampleRate);
constexpr int afterJump = (int) (0.1f * sampleRate);

// Settings raised to their maximum before the chord; each case sets some of them to their minimum.
const char* const raised[] = { vek::paramEqBellFreq, vek::paramEqBellQ, vek::paramEqBellGain,
                               vek::paramReverbDryWet, vek::paramDelayDryWet };

struct JumpCase
{
    const char* name;
    std::vector<const char*> jumping;
};

struct Peaks
{
    float before = 0.0f; // over the last 50 ms before the jump
    float after = 0.0f;  // over the first 50 ms after it
    float settled = 0.0f; // over the 50 ms after that, where the new settings have settled
};

Peaks renderJump (const JumpCase& c)
{
    std::srand (20261213u);
    AudioProcessorDummy host;
    Params params (host);
    NoPresets presets;
    SynthEngine engine (params, presets, nullptr);
    engine.initialize();
    engine.setSampleRate (sampleRate);

    auto setAll = [&params] (const std::vector<const char*>& ids, float normalised) {
        for (const char* id : ids)
            params.getParameter (id)->setValueNotifyingHost (normalised);
    };
    setAll ({ std::begin (raised), std::end (raised) }, 1.0f);
    // The shortest delay: fully wet, the chord is heard only once it has come round.
    setAll ({ vek::paramDelayTime }, 0.0f);

    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < lead; ++n)
        engine.process (&l, &r);
    for (int note : chord)
        engine.setNoteOn (1, note, 1.0f);

    Peaks peaks;
    for (int n = 0; n < beforeJump; ++n)
    {
        engine.process (&l, &r);
        if (n >= beforeJump - measuredBefore)
            peaks.before = std::max ({ peaks.before, std::abs (l), std::abs (r) });
    }
    setAll (c.jumping, 0.0f);
    for (int n = 0; n < afterJump; ++n)
    {
        engine.process (&l, &r);
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r)) << c.name << " at sample " << n;
        float& peak = n < afterJump / 2 ? peaks.after : peaks.settled;
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }
    return peaks;
}
} // namespace

TEST (SynthEngineJumpTest, ParametersJumpingToTheirMinimumCauseNoBurst)
{
    const JumpCase cases[] = {
        { "the bell's frequency and Q", { vek::paramEqBellFreq, vek::paramEqBellQ } },
        { "the bell's Q", { vek::paramEqBellQ } },
        { "the bell's frequency", { vek::paramEqBellFreq } },
        { "the bell's gain", { vek::paramEqBellGain } },
        { "the bell's Q and the effects' dry/wet", { vek::paramReverbDryWet, vek::paramDelayDryWet, vek::paramEqBellQ } },
        { "the effects' dry/wet", { vek::paramReverbDryWet, vek::paramDelayDryWet } },
        { "all of them", { std::begin (raised), std::end (raised) } },
    };
    for (const auto& c : cases)
    {
        const Peaks p = renderJump (c);
        ASSERT_GT (p.before, 0.0f) << c.name;
        // The jump may end at a louder sound (the bell's +24 dB spread over the whole band), but
        // the way there is no louder than the two ends.
        EXPECT_LE (p.after, 2.0f * std::max (p.before, p.settled))
            << c.name << ": " << p.before << " before the jump, " << p.settled << " settled";
    }
}
