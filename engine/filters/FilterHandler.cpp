#include "engine/filters/FilterHandler.h"
#include "engine/filters/FilterLanes.h"
#include "hiir/PolyphaseIir2Designer.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{
// Transition bandwidths as the designer gets them: the single-precision values widened.
const double narrowBandwidth = static_cast<double> (0.01f);
const double wideBandwidth = static_cast<double> (0.255f);
} // namespace

FilterHandler::FilterHandler()
{
    double upCoefs[4];
    double fourToTwoCoefs[8];
    double twoToOneCoefs[4];
    hiir::PolyphaseIir2Designer::compute_coefs_spec_order_tbw (upCoefs, 4, narrowBandwidth);
    hiir::PolyphaseIir2Designer::compute_coefs_spec_order_tbw (fourToTwoCoefs, 8, narrowBandwidth);
    hiir::PolyphaseIir2Designer::compute_coefs_spec_order_tbw (twoToOneCoefs, 4, wideBandwidth);
    for (int c = 0; c < 2; ++c)
    {
        upsampler[c].set_coefs (upCoefs);
        oversampler.fourToTwo[c].set_coefs (fourToTwoCoefs);
        oversampler.twoToOne[c].set_coefs (twoToOneCoefs);
    }
    setSampleRate (44100.0f);
    updateLane();
}

void FilterHandler::setSampleRate (float fs) noexcept
{
    filter1.setSampleRate (fs);
    filter2.setSampleRate (fs);
    ++stateEpoch;
    for (auto& u : upsampler)
        u.clear_buffers();
    oversampler.clear();
}

float FilterHandler::processMono (float a, float b, float preGain) noexcept
{
    job.stereo = false;
    job.aLeft = a;
    job.bLeft = b;
    job.preGain = preGain;
    FilterHandler* self = this;
    processBatch (&self, 1);
    return job.outLeft;
}

void FilterHandler::processStereo (float aLeft, float bLeft, float aRight, float bRight, float preGain,
                                   float& outLeft, float& outRight) noexcept
{
    job.stereo = true;
    job.aLeft = aLeft;
    job.bLeft = bLeft;
    job.aRight = aRight;
    job.bRight = bRight;
    job.preGain = preGain;
    FilterHandler* self = this;
    processBatch (&self, 1);
    outLeft = job.outLeft;
    outRight = job.outRight;
}

void FilterHandler::processBatch (FilterHandler* const handlers[], int count) noexcept
{
    // The states are loaded into lanes for this one sample and written back at once.
    for (int first = 0; first < count; first += FilterLanes::maxHandlers)
    {
        FilterLanes lanes;
        lanes.process (handlers + first, std::min (FilterLanes::maxHandlers, count - first));
        lanes.release();
    }
}

//==============================================================================
namespace
{
using FilterLaneParts::Block;
using FilterLaneParts::Slab;

// The record's values in the order the kernels turn them into lanes.
static_assert (offsetof (FilterHandler::LaneValues, secondGain) == 8 * sizeof (float), "nine floats in a row");

// A stream's channel: 0 the one-channel path, 1 left, 2 right.
float& stateOne (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s1 : (channel == 1 ? f.s1Left : f.s1Right); }
float& stateTwo (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s2 : (channel == 1 ? f.s2Left : f.s2Right); }

// Calls visit (lanes, chain) for each of the stream's all-pass chains and its slab's lanes.
template <class Visit>
void forEachChain (Slab& s, FilterHandler& f, int channel, Visit&& visit) noexcept
{
    const int c = channel == 2 ? 1 : 0;
    auto& up = f.upsampler[c].get_paths();
    auto& down = f.oversampler.fourToTwo[c].get_paths();
    auto& last = f.oversampler.twoToOne[c].get_paths();
    visit (s.up0, up.path0);
    visit (s.up1, up.path1);
    visit (s.down0, down.path0);
    visit (s.down1, down.path1);
    visit (s.last0, last.path0);
    visit (s.last1, last.path1);
}

Slab& slabOf (Block& b, int k) noexcept { return b.slabs[k / FilterLaneParts::slabStreams]; }
int slotOf (int k) noexcept { return k % FilterLaneParts::slabStreams; }

// A stream's states into lane k.
void loadStream (Block& b, int k, FilterHandler& f, int channel) noexcept
{
    Slab& s = slabOf (b, k);
    const int j = slotOf (k);
    s.firstS1[j] = stateOne (f.filter1, channel);
    s.firstS2[j] = stateTwo (f.filter1, channel);
    s.secondS1[j] = stateOne (f.filter2, channel);
    s.secondS2[j] = stateTwo (f.filter2, channel);
    const uint32_t mask = channel == 0 ? 0xffffffffu : 0u;
    std::memcpy (&s.monoMask[j], &mask, sizeof (float));
    b.record[k] = &f.lane.g;
    forEachChain (s, f, channel, [j] (auto& lanes, const auto& chain) {
        for (size_t i = 0; i < std::size (chain.coef); ++i)
        {
            lanes.coef[i][j] = chain.coef[i];
            lanes.x[i][j] = chain.xPrev[i];
            lanes.y[i][j] = chain.yPrev[i];
        }
    });
}

// Lane k back into the stream's states.
void storeStream (Block& b, int k, FilterHandler& f, int channel) noexcept
{
    Slab& s = slabOf (b, k);
    const int j = slotOf (k);
    stateOne (f.filter1, channel) = s.firstS1[j];
    stateTwo (f.filter1, channel) = s.firstS2[j];
    stateOne (f.filter2, channel) = s.secondS1[j];
    stateTwo (f.filter2, channel) = s.secondS2[j];
    forEachChain (s, f, channel, [j] (const auto& lanes, auto& chain) {
        for (size_t i = 0; i < std::size (chain.coef); ++i)
        {
            chain.xPrev[i] = lanes.x[i][j];
            chain.yPrev[i] = lanes.y[i][j];
        }
    });
}

// Lane k as padding: the last stream's filter stages and values, half-band stages at zero and
// silence in; computed, never stored, so it stays at zero.
void padStream (Block& b, int k, FilterHandler& last, int lastChannel) noexcept
{
    loadStream (b, k, last, lastChannel);
    b.inA[k] = 0.0f;
    b.inB[k] = 0.0f;
    Slab& s = slabOf (b, k);
    const int j = slotOf (k);
    forEachChain (s, last, lastChannel, [j] (auto& lanes, const auto& chain) {
        for (size_t i = 0; i < std::size (chain.coef); ++i)
        {
            lanes.x[i][j] = 0.0f;
            lanes.y[i][j] = 0.0f;
        }
    });
}

// The path every FilterLanes takes, chosen at the first sample (-1 until then).
std::atomic<int> pathInUse { -1 };

bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

FilterLanes::Path choosePath() noexcept
{
    const char* wanted = std::getenv ("VEK_FILTER_LANES");
    if (wanted != nullptr && std::strcmp (wanted, "sse2") == 0)
        return FilterLanes::Path::sse2;
    return processorHasAvx2() ? FilterLanes::Path::avx2 : FilterLanes::Path::sse2;
}
} // namespace

bool FilterLanes::isAvailable (Path path) noexcept { return path == Path::sse2 || processorHasAvx2(); }

FilterLanes::Path FilterLanes::activePath() noexcept
{
    int path = pathInUse.load (std::memory_order_relaxed);
    if (path < 0)
    {
        path = static_cast<int> (choosePath());
        pathInUse.store (path, std::memory_order_relaxed);
    }
    return static_cast<Path> (path);
}

bool FilterLanes::usePath (Path path) noexcept
{
    if (! isAvailable (path))
        return false;
    pathInUse.store (static_cast<int> (path), std::memory_order_relaxed);
    return true;
}

bool FilterLanes::holds (FilterHandler* const handlers[], int count) const noexcept
{
    if (count != heldCount)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const FilterHandler* h = handlers[i];
        if (h != held[i] || h->job.stereo != heldStereo[i] || h->stateEpoch != heldEpoch[i])
            return false;
    }
    return true;
}

void FilterLanes::attach (FilterHandler* const handlers[], int count) noexcept
{
    streamCount = 0;
    for (int i = 0; i < count; ++i)
    {
        FilterHandler& f = *handlers[i];
        held[i] = &f;
        heldStereo[i] = f.job.stereo;
        heldEpoch[i] = f.stateEpoch;
        loadStream (block, streamCount++, f, f.job.stereo ? 1 : 0);
        if (f.job.stereo)
            loadStream (block, streamCount++, f, 2);
    }
    heldCount = count;
    // Whole groups of four: the lanes beyond the streams are padding.
    laneCount = (streamCount + 3) & ~3;
    for (int k = streamCount; k < laneCount; ++k)
        padStream (block, k, *handlers[count - 1], handlers[count - 1]->job.stereo ? 2 : 0);
}

void FilterLanes::release() noexcept
{
    if (heldCount == 0)
        return;
    for (int i = 0, k = 0; i < heldCount; ++i)
    {
        FilterHandler& f = *held[i];
        // A handler whose states were set from outside since they were loaded keeps those.
        const bool keep = f.stateEpoch == heldEpoch[i];
        if (keep)
            storeStream (block, k, f, heldStereo[i] ? 1 : 0);
        ++k;
        if (heldStereo[i])
        {
            if (keep)
                storeStream (block, k, f, 2);
            ++k;
        }
        if (keep)
            ++f.stateEpoch;
    }
    heldCount = 0;
    streamCount = 0;
    laneCount = 0;
}

void FilterLanes::process (FilterHandler* const handlers[], int count) noexcept
{
    if (count > maxHandlers)
    {
        release();
        FilterHandler::processBatch (handlers, count);
        return;
    }
    if (! holds (handlers, count))
    {
        release();
        attach (handlers, count);
    }
    if (count > 0)
        run();
}

void FilterLanes::run() noexcept
{
    // Each stream's two sub-samples, side by side (the padding lanes keep their silence).
    for (int i = 0, k = 0; i < heldCount; ++i)
    {
        const FilterHandler& f = *held[i];
        block.inA[k] = f.job.aLeft;
        block.inB[k++] = f.job.bLeft;
        if (f.job.stereo)
        {
            block.inA[k] = f.job.aRight;
            block.inB[k++] = f.job.bRight;
        }
    }

    if (activePath() == Path::avx2)
        FilterLaneParts::runAvx2 (block, laneCount);
    else
        FilterLaneParts::runSse2 (block, laneCount);

    const float* once = block.out;
    bool finite = true;
    for (int i = 0, k = 0; i < heldCount; ++i)
    {
        FilterHandler& f = *held[i];
        if (! f.job.stereo)
        {
            f.job.outLeft = once[k++] / (f.job.preGain * 0.1f);
            finite = finite && std::isfinite (f.job.outLeft);
            continue;
        }
        const float scale = 1.0f / (f.job.preGain * 0.1f);
        f.job.outLeft = once[k++] * scale;
        f.job.outRight = once[k++] * scale;
        finite = finite && std::isfinite (f.job.outLeft) && std::isfinite (f.job.outRight);
    }
    if (finite)
        return;

    // A chain that went non-finite restarts from its handler's cleared states: every held
    // state goes back to its handler first, and the next sample loads them again.
    FilterHandler* stored[maxHandlers];
    const int count = heldCount;
    std::copy (held, held + count, stored);
    release();
    for (int i = 0; i < count; ++i)
    {
        FilterHandler& f = *stored[i];
        f.recoverIfNotFinite (f.job.outLeft);
        if (f.job.stereo)
            f.recoverIfNotFinite (f.job.outRight);
    }
}

void FilterHandler::restart (float& out) noexcept
{
    // A non-finite value would otherwise stay in the recursive states for good: restart the
    // whole chain and output silence for this sample.
    out = 0.0f;
    ++stateEpoch;
    filter1.resetStates();
    filter2.resetStates();
    for (auto& u : upsampler)
        u.clear_buffers();
    oversampler.clear();
}
