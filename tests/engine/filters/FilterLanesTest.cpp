#include "engine/filters/FilterLanes.h"
#include "support/FilterDrive.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <memory>
#include <vector>

// Filter chains held in lanes from sample to sample against the same chains loaded into lanes
// and written back every sample (FilterHandler::processBatch): the same outputs and states bit
// for bit while voices come and go, switch between the one- and two-channel paths, have their
// states cleared from outside, and go non-finite.
namespace
{
constexpr int handlerCount = FilterLanes::maxHandlers;
constexpr int segment = 61; // the layout changes every 61 samples, so not on a multiple of four
constexpr int length = 16 * segment;

// Which handlers sound in each segment, one bit per handler: all, one, a stream count that is
// not a multiple of four, none, every other one, and so on.
const unsigned sounding[16] = { 0xfff, 0x001, 0x01f, 0x000, 0xaaa, 0xfff, 0x3c3, 0x800,
                                0xfff, 0x555, 0x00f, 0xfff, 0x0f0, 0x7ff, 0x002, 0xfff };

bool isSounding (int i, int n) { return ((sounding[n / segment] >> i) & 1u) != 0; }
// The two-channel path for some handlers, changing with the segments and once inside one.
bool isStereo (int i, int n) { return (i + n / (2 * segment)) % 3 == 0 || (i == 5 && n % segment > 40); }

struct Bank
{
    std::vector<std::unique_ptr<FilterHandler>> handlers;

    Bank()
    {
        std::srand (321); // the cutoff jitter is seeded from rand()
        for (int i = 0; i < handlerCount; ++i)
        {
            handlers.push_back (std::make_unique<FilterHandler>());
            handlers.back()->setSampleRate (48000.0f);
        }
    }

    // The sounding handlers of sample n with their parameters and inputs set.
    int prepare (int n, FilterHandler* out[])
    {
        int count = 0;
        for (int i = 0; i < handlerCount; ++i)
        {
            if (! isSounding (i, n))
                continue;
            FilterHandler& h = *handlers[(size_t) i];
            h.setParams (0.4f + 0.05f * (float) i + 0.1f * std::sin (0.01f * (float) n), 0.9f + 0.03f * (float) i, i % 2 == 0);
            h.job.stereo = isStereo (i, n);
            vektest::driveFilterJob (h.job, i, n);
            h.job.preGain = i % 3 == 0 ? 4.0f : 1.0f;
            // A NaN into one chain while others share its lanes.
            if (i == 4 && n == 5 * segment + 10)
                h.job.bLeft = std::nanf ("");
            out[count++] = &h;
        }
        return count;
    }

    // States cleared from outside while the lanes hold them.
    void clearFromOutside (int n)
    {
        if (n == 8 * segment + 30)
            handlers[7]->setSampleRate (48000.0f);
    }
};

template <typename T>
bool sameBits (T a, T b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

bool sameStates (const FilterHandler& a, const FilterHandler& b)
{
    using Pair = std::pair<const VekSvfDiodeClipper*, const VekSvfDiodeClipper*>;
    for (const Pair& stage : { Pair { &a.filter1, &b.filter1 }, Pair { &a.filter2, &b.filter2 } })
    {
        const VekSvfDiodeClipper& x = *stage.first;
        const VekSvfDiodeClipper& y = *stage.second;
        for (const auto& v : std::initializer_list<std::pair<float, float>> {
                 { x.s1, y.s1 }, { x.s2, y.s2 }, { x.s1Left, y.s1Left }, { x.s2Left, y.s2Left }, { x.s1Right, y.s1Right },
                 { x.s2Right, y.s2Right } })
            if (! sameBits (v.first, v.second))
                return false;
    }
    for (int c = 0; c < 2; ++c)
    {
        auto& u = const_cast<FilterHandler&> (a).upsampler[c].get_paths();
        auto& v = const_cast<FilterHandler&> (b).upsampler[c].get_paths();
        auto& d = const_cast<FilterHandler&> (a).oversampler.fourToTwo[c].get_paths();
        auto& e = const_cast<FilterHandler&> (b).oversampler.fourToTwo[c].get_paths();
        auto& l = const_cast<FilterHandler&> (a).oversampler.twoToOne[c].get_paths();
        auto& m = const_cast<FilterHandler&> (b).oversampler.twoToOne[c].get_paths();
        if (std::memcmp (&u, &v, sizeof (u)) != 0 || std::memcmp (&d, &e, sizeof (d)) != 0
            || std::memcmp (&l, &m, sizeof (l)) != 0)
            return false;
    }
    return true;
}
} // namespace

TEST (FilterLanes, HeldChainsMatchChainsLoadedEverySample)
{
    Bank reference, held;
    FilterLanes lanes;
    bool sawNaNRecovery = false;
    for (int n = 0; n < length; ++n)
    {
        reference.clearFromOutside (n);
        held.clearFromOutside (n);
        FilterHandler* r[handlerCount];
        FilterHandler* h[handlerCount];
        const int count = reference.prepare (n, r);
        ASSERT_EQ (held.prepare (n, h), count);
        FilterHandler::processBatch (r, count);
        lanes.process (h, count);
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE (sameBits (r[i]->job.outLeft, h[i]->job.outLeft)) << "sample " << n << " handler " << i;
            ASSERT_TRUE (! r[i]->job.stereo || sameBits (r[i]->job.outRight, h[i]->job.outRight))
                << "sample " << n << " handler " << i;
            ASSERT_TRUE (std::isfinite (h[i]->job.outLeft) && std::isfinite (h[i]->job.outRight));
        }
        if (n == 5 * segment + 10)
        {
            sawNaNRecovery = true;
            EXPECT_EQ (held.handlers[4]->job.outLeft, 0.0f) << "the broken chain gives silence and restarts";
        }
        // Between layout changes the lanes keep holding the chains.
        if (count > 0 && n % segment == 20)
        {
            EXPECT_EQ (lanes.heldHandlers(), count) << "sample " << n;
        }
    }
    EXPECT_TRUE (sawNaNRecovery);
    lanes.release();
    EXPECT_EQ (lanes.heldHandlers(), 0);
    for (int i = 0; i < handlerCount; ++i)
        EXPECT_TRUE (sameStates (*reference.handlers[(size_t) i], *held.handlers[(size_t) i])) << "handler " << i;
}

TEST (FilterLanes, ReleaseWritesTheHeldStatesBack)
{
    // Without release the handler's own fields stay where the lanes took them; after it they
    // are where the chain stands.
    std::srand (5);
    FilterHandler alone;
    std::srand (5);
    FilterHandler inLanes;
    FilterLanes lanes;
    for (int n = 0; n < 50; ++n)
    {
        for (FilterHandler* f : { &alone, &inLanes })
        {
            f->setParams (0.6f, 1.0f, false);
            f->job = {};
            f->job.aLeft = vektest::filterDrive (0, 2 * n);
            f->job.bLeft = vektest::filterDrive (0, 2 * n + 1);
        }
        FilterHandler* a[] = { &alone };
        FilterHandler* b[] = { &inLanes };
        FilterHandler::processBatch (a, 1);
        lanes.process (b, 1);
    }
    EXPECT_FALSE (sameStates (alone, inLanes));
    lanes.release();
    EXPECT_TRUE (sameStates (alone, inLanes));
}
