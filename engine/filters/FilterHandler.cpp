#include "engine/filters/FilterHandler.h"
#include "engine/filters/FilterLanes.h"
#include "hiir/PolyphaseIir2Designer.h"
#include <algorithm>
#include <cmath>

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
    using namespace FilterLaneParts;
    streamCount = 0;
    for (int i = 0; i < count; ++i)
    {
        FilterHandler& f = *handlers[i];
        held[i] = &f;
        heldStereo[i] = f.job.stereo;
        heldEpoch[i] = f.stateEpoch;
        streams[streamCount++] = { &f, f.job.stereo ? 1 : 0, false };
        if (f.job.stereo)
            streams[streamCount++] = { &f, 2, false };
    }
    heldCount = count;

    // Pad to whole groups with copies of the last stream that are never stored; their
    // half-band stages start from the spare (zero) chains and get silence, so they stay at zero.
    const int padded = (streamCount + 3) & ~3;
    for (int k = streamCount; k < padded; ++k)
    {
        streams[k] = streams[streamCount - 1];
        streams[k].spare = true;
    }
    groupCount = padded / 4;
    for (int g = 0; g < groupCount; ++g)
    {
        halfBand[g].load (streams + 4 * g, spare);
        groups[g].loadStates (streams + 4 * g);
    }
}

void FilterLanes::release() noexcept
{
    if (heldCount == 0)
        return;
    // A handler whose states were set from outside since they were loaded keeps those.
    for (int k = 0; k < 4 * groupCount; ++k)
    {
        auto& s = streams[k];
        if (s.spare)
            continue;
        for (int i = 0; i < heldCount; ++i)
            if (held[i] == s.handler && s.handler->stateEpoch != heldEpoch[i])
                s.spare = true;
        halfBand[k / 4].keep[k % 4] = ! s.spare;
    }
    for (int g = 0; g < groupCount; ++g)
    {
        groups[g].store (streams + 4 * g);
        halfBand[g].store();
    }
    for (int i = 0; i < heldCount; ++i)
        if (held[i]->stateEpoch == heldEpoch[i])
            ++held[i]->stateEpoch;
    heldCount = 0;
    streamCount = 0;
    groupCount = 0;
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
    // Each stream's two sub-samples, side by side; the padding lanes get silence.
    alignas (16) float inA[maxStreams];
    alignas (16) float inB[maxStreams];
    for (int i = 0, k = 0; i < heldCount; ++i)
    {
        const FilterHandler& f = *held[i];
        inA[k] = f.job.aLeft;
        inB[k++] = f.job.bLeft;
        if (f.job.stereo)
        {
            inA[k] = f.job.aRight;
            inB[k++] = f.job.bRight;
        }
    }
    for (int k = streamCount; k < 4 * groupCount; ++k)
    {
        inA[k] = 0.0f;
        inB[k] = 0.0f;
    }

    // Each group's whole chain in turn, its stages' states in registers meanwhile:
    // upsampling (per channel, the two sub-samples become four instants: the earlier
    // sub-sample's two, then the later one's), the two filter stages, and downsampling to the
    // sample rate. In wave w the first stages take instant w (w < 4) and the second stages
    // instant w - 1 (w > 0), so no step waits on the one beside it.
    // (Downsampler2xFpu::process_sample of a pair: 0.5 * (path0 (second) + path1 (first)).)
    alignas (16) float once[maxStreams];
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 inputScale = _mm_set1_ps (0.1f);
    for (int g = 0; g < groupCount; ++g)
    {
        auto& chains = halfBand[g];
        auto& group = groups[g];
        group.loadConstants (streams + 4 * g);

        const __m128 a = _mm_load_ps (inA + 4 * g);
        const __m128 b = _mm_load_ps (inB + 4 * g);
        __m128 x[4];
        x[0] = chains.up0.process (a);
        x[1] = chains.up1.process (a);
        x[2] = chains.up0.process (b);
        x[3] = chains.up1.process (b);

        SvfLanes::Lanes first = group.first, second = group.second;
        const SvfLanes::Constants c = group.c;
        const __m128 firstGain = group.firstGain, secondGain = group.secondGain;
        __m128 y[4];
        __m128 firstOut = SvfLanes::step (first, _mm_mul_ps (_mm_mul_ps (x[0], inputScale), firstGain), c);
        for (int w = 1; w < 4; ++w)
        {
            y[w - 1] = SvfLanes::step (second, _mm_mul_ps (firstOut, secondGain), c);
            firstOut = SvfLanes::step (first, _mm_mul_ps (_mm_mul_ps (x[w], inputScale), firstGain), c);
        }
        y[3] = SvfLanes::step (second, _mm_mul_ps (firstOut, secondGain), c);
        group.first = first;
        group.second = second;

        const __m128 t0 = _mm_mul_ps (half, _mm_add_ps (chains.down0.process (y[1]), chains.down1.process (y[0])));
        const __m128 t1 = _mm_mul_ps (half, _mm_add_ps (chains.down0.process (y[3]), chains.down1.process (y[2])));
        _mm_store_ps (once + 4 * g, _mm_mul_ps (half, _mm_add_ps (chains.last0.process (t1), chains.last1.process (t0))));
    }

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
