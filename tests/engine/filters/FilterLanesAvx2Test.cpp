#include "engine/filters/FilterLanes.h"
#include "support/FilterDrive.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The eight-wide (AVX2) path of the filter lanes against the four-wide (SSE2) one: the same
// handlers driven the same way give the same outputs and leave the same states, bit for bit,
// over a table of voice counts, stereo layouts, resonances, cutoff movements, clipper variants,
// voices starting and stopping, and a path switched while the lanes hold chains.
namespace
{
using Path = FilterLanes::Path;

enum class Cutoff
{
    sweep, // slow up and down over most of the range
    jumps  // a new value every 37 samples, far from the last
};

enum class Clip
{
    soft,
    hard,
    mixed,    // by voice
    switching // each voice changes variant every 50 samples
};

struct Case
{
    const char* name;
    int voices;
    int stereoEvery; // 0: all mono; n: every n-th voice on the two-channel path
    float resonance;
    Cutoff cutoff;
    Clip clip;
    bool startStop;    // voices start and stop every 61 samples
    bool nanInput;     // one voice gets a NaN once (its chain restarts)
    int switchEvery;   // > 0: the wide render alternates with the narrow path every so many samples
};

const Case cases[] = {
    { "1 voice, low resonance, sweep", 1, 0, 0.3f, Cutoff::sweep, Clip::soft, false, false, 0 },
    { "2 voices, high resonance, jumps, hard", 2, 0, 1.2f, Cutoff::jumps, Clip::hard, false, false, 0 },
    { "4 voices, high resonance, sweep, mixed", 4, 0, 1.1f, Cutoff::sweep, Clip::mixed, false, false, 0 },
    { "5 voices, low resonance, jumps, switching", 5, 0, 0.5f, Cutoff::jumps, Clip::switching, false, false, 0 },
    { "8 voices, high resonance, sweep", 8, 0, 1.15f, Cutoff::sweep, Clip::soft, false, false, 0 },
    { "9 voices, start and stop, NaN", 9, 0, 1.0f, Cutoff::jumps, Clip::mixed, true, true, 0 },
    { "12 voices, low resonance, sweep, hard", 12, 0, 0.2f, Cutoff::sweep, Clip::hard, false, false, 0 },
    { "12 voices, self-oscillating, jumps, start and stop", 12, 0, 1.4f, Cutoff::jumps, Clip::switching, true, false, 0 },
    { "12 unison voices (24 streams)", 12, 1, 1.1f, Cutoff::sweep, Clip::mixed, false, false, 0 },
    { "7 voices, every third unison, start and stop", 7, 3, 0.9f, Cutoff::jumps, Clip::switching, true, false, 0 },
    { "3 unison voices", 3, 1, 1.25f, Cutoff::sweep, Clip::hard, false, false, 0 },
    { "11 voices, paths switched while held", 11, 2, 1.2f, Cutoff::jumps, Clip::mixed, true, false, 97 },
};

constexpr int length = 1500;
constexpr int segment = 61;

float cutoffOf (const Case& c, int voice, int n)
{
    if (c.cutoff == Cutoff::sweep)
        return 0.5f + 0.45f * std::sin (0.003f * (float) n + 0.4f * (float) voice);
    const int step = n / 37 + 5 * voice;
    return (step * 7919 % 13 < 6) ? 0.15f + 0.05f * (float) (step % 4) : 0.8f + 0.05f * (float) (step % 4);
}

bool hardClipOf (const Case& c, int voice, int n)
{
    switch (c.clip)
    {
        case Clip::soft: return false;
        case Clip::hard: return true;
        case Clip::mixed: return voice % 2 == 1;
        case Clip::switching: return (n / 50 + voice) % 2 == 0;
    }
    return false;
}

bool isSounding (const Case& c, int voice, int n)
{
    if (! c.startStop)
        return true;
    const unsigned pattern[] = { 0xfff, 0x001, 0x1f5, 0x000, 0xaaa, 0x7ff, 0x3c3, 0x800, 0x0ff };
    return ((pattern[(n / segment) % 9] >> voice) & 1u) != 0;
}

// Every value a handler's chain leaves behind, as bits.
void appendStates (const FilterHandler& h, std::vector<float>& out)
{
    for (const VekSvfDiodeClipper* f : { &h.filter1, &h.filter2 })
        out.insert (out.end(), { f->s1, f->s2, f->s1Left, f->s2Left, f->s1Right, f->s2Right });
    for (int c = 0; c < 2; ++c)
    {
        auto& self = const_cast<FilterHandler&> (h);
        auto appendChain = [&out] (const auto& chain) {
            out.insert (out.end(), std::begin (chain.xPrev), std::end (chain.xPrev));
            out.insert (out.end(), std::begin (chain.yPrev), std::end (chain.yPrev));
        };
        appendChain (self.upsampler[c].get_paths().path0);
        appendChain (self.upsampler[c].get_paths().path1);
        appendChain (self.oversampler.fourToTwo[c].get_paths().path0);
        appendChain (self.oversampler.fourToTwo[c].get_paths().path1);
        appendChain (self.oversampler.twoToOne[c].get_paths().path0);
        appendChain (self.oversampler.twoToOne[c].get_paths().path1);
    }
}

struct Render
{
    std::vector<float> outputs;
    std::vector<float> states;
};

Render render (const Case& c, Path path)
{
    std::srand (77); // the cutoff jitter is seeded from rand()
    std::vector<std::unique_ptr<FilterHandler>> handlers;
    for (int i = 0; i < c.voices; ++i)
    {
        handlers.push_back (std::make_unique<FilterHandler>());
        handlers.back()->setSampleRate (48000.0f);
    }
    FilterLanes lanes;
    Render r;
    for (int n = 0; n < length; ++n)
    {
        // The wide render of a switching case alternates between the paths.
        const bool narrowNow = path == Path::sse2 || (c.switchEvery > 0 && (n / c.switchEvery) % 2 == 0);
        FilterLanes::usePath (narrowNow ? Path::sse2 : Path::avx2);
        FilterHandler* sounding[FilterLanes::maxHandlers];
        int count = 0;
        for (int i = 0; i < c.voices; ++i)
        {
            if (! isSounding (c, i, n))
                continue;
            FilterHandler& h = *handlers[(size_t) i];
            h.setParams (cutoffOf (c, i, n), c.resonance, hardClipOf (c, i, n));
            h.job.stereo = c.stereoEvery > 0 && i % c.stereoEvery == 0;
            vektest::driveFilterJob (h.job, i, n);
            h.job.preGain = i % 3 == 0 ? 2.0f : 1.0f;
            if (c.nanInput && i == c.voices - 1 && n == 700)
                h.job.aLeft = std::nanf ("");
            sounding[count++] = &h;
        }
        lanes.process (sounding, count);
        for (int i = 0; i < count; ++i)
            r.outputs.insert (r.outputs.end(), { sounding[i]->job.outLeft, sounding[i]->job.stereo ? sounding[i]->job.outRight : 0.0f });
    }
    lanes.release();
    for (const auto& h : handlers)
        appendStates (*h, r.states);
    return r;
}

// The first index at which two renders differ in their bits, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return -1;
}

// Puts the path in use back after a test that switches it.
struct PathRestorer
{
    const Path before = FilterLanes::activePath();
    ~PathRestorer() { FilterLanes::usePath (before); }
};
} // namespace

TEST (FilterLanesAvx2, EightWideLanesMatchFourWideLanesBitForBit)
{
    if (! FilterLanes::isAvailable (Path::avx2))
        GTEST_SKIP() << "the processor has no AVX2";
    PathRestorer restorer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Render narrow = render (c, Path::sse2);
        const Render wide = render (c, Path::avx2);
        ASSERT_FALSE (narrow.outputs.empty());
        EXPECT_EQ (firstDifference (narrow.outputs, wide.outputs), -1) << "outputs differ from this value on";
        EXPECT_EQ (firstDifference (narrow.states, wide.states), -1) << "states differ from this value on";
        bool anyLoud = false;
        for (float x : wide.outputs)
        {
            ASSERT_TRUE (std::isfinite (x));
            anyLoud = anyLoud || std::abs (x) > 0.1f;
        }
        EXPECT_TRUE (anyLoud) << "the case must drive the filters";
    }
}

TEST (FilterLanesAvx2, StartsOnTheWidestPathOfTheProcessor)
{
    // Unless told to keep the four-wide path (VEK_FILTER_LANES=sse2); the tests before this one
    // put back the path they found.
    const char* wanted = std::getenv ("VEK_FILTER_LANES");
    const bool keepNarrow = wanted != nullptr && std::strcmp (wanted, "sse2") == 0;
    const bool wide = FilterLanes::isAvailable (Path::avx2) && ! keepNarrow;
    EXPECT_EQ (FilterLanes::activePath(), wide ? Path::avx2 : Path::sse2);
}
