#pragma once
#include "engine/filters/FilterLaneParts.h"
#include "engine/filters/SvfLanes.h"

// One sample of the filter chains of a block, written once for lanes of any width V: the
// kernels' units instantiate it with their own lane types (see SimdLanes.h for why those must
// be local to each unit).
namespace FilterLaneKernel
{
// An all-pass chain's lanes: AllPassChain::process per lane, with the scalar chain's
// operations in the same order, on the states where they are kept (the compiler keeps them in
// registers between the calls where it has registers to spare). O is the group's first slot.
template <class V, int O, int N>
struct Chain
{
    FilterLaneParts::ChainStates<N>& s;

    V process (V in) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            const V out = (in - V::load (s.y[i] + O)) * V::load (s.coef[i] + O) + V::load (s.x[i] + O);
            in.store (s.x[i] + O);
            out.store (s.y[i] + O);
            in = out;
        }
        return in;
    }
};

// The whole chain of the streams in slots O .. O + V::width - 1 of a slab (their records,
// inputs and outputs from record, inA, inB, out on), the filter stages' states in registers
// meanwhile: upsampling (per channel, the two sub-samples become four instants: the
// earlier sub-sample's two, then the later one's), the two filter stages, and downsampling to
// the sample rate. In wave w the first stages take instant w (w < 4) and the second stages
// instant w - 1 (w > 0), so no step waits on the one beside it.
// (Downsampler2xFpu::process_sample of a pair: 0.5 * (path0 (second) + path1 (first)).)
// The slots are a template argument, so every state lies at a fixed distance from the slab (a
// run-time slot cost the compiler a register per array).
template <class V, int O>
void runGroup (FilterLaneParts::Slab& s, const float* const* record, const float* inA, const float* inB,
               float* out) noexcept
{
    using SvfLanes::select;

    // The stages' values of this sample: the records turned into lanes. The second stage runs
    // with the first stage's coefficient, damping and variant; the two-channel step scales its
    // input by the stage's input gain, the one-channel step does not.
    V row[8];
    V::transpose8 (record, row);
    const SvfLanes::Constants<V> c { row[0], row[1], row[2], row[3], row[4], row[5], row[6] };
    const V mono = V::load (s.monoMask + O);
    const V one = V::all (1.0f);
    const V firstGain = select (mono, one, row[7]);
    const V secondGain = select (mono, one, V::column (record, 8));

    Chain<V, O, 2> up0 { s.up0 }, up1 { s.up1 };
    const V a = V::load (inA);
    const V later = V::load (inB);
    V x[4];
    x[0] = up0.process (a);
    x[1] = up1.process (a);
    x[2] = up0.process (later);
    x[3] = up1.process (later);

    const V inputScale = V::all (0.1f);
    V firstS1 = V::load (s.firstS1 + O), firstS2 = V::load (s.firstS2 + O);
    V secondS1 = V::load (s.secondS1 + O), secondS2 = V::load (s.secondS2 + O);
    V y[4];
    V firstOut = SvfLanes::step (firstS1, firstS2, x[0] * inputScale * firstGain, c);
    for (int w = 1; w < 4; ++w)
    {
        y[w - 1] = SvfLanes::step (secondS1, secondS2, firstOut * secondGain, c);
        firstOut = SvfLanes::step (firstS1, firstS2, x[w] * inputScale * firstGain, c);
    }
    y[3] = SvfLanes::step (secondS1, secondS2, firstOut * secondGain, c);
    firstS1.store (s.firstS1 + O);
    firstS2.store (s.firstS2 + O);
    secondS1.store (s.secondS1 + O);
    secondS2.store (s.secondS2 + O);

    const V half = V::all (0.5f);
    Chain<V, O, 4> down0 { s.down0 }, down1 { s.down1 };
    const V t0 = half * (down0.process (y[1]) + down1.process (y[0]));
    const V t1 = half * (down0.process (y[3]) + down1.process (y[2]));
    Chain<V, O, 2> last0 { s.last0 }, last1 { s.last1 };
    const V once = half * (last0.process (t1) + last1.process (t0));
    once.store (out);
}

// Runs the groups of V::width streams from `from` while whole ones fit below `to`; returns
// where it stopped.
template <class V>
inline int runGroups (FilterLaneParts::Block& b, int from, int to) noexcept
{
    constexpr int perSlab = FilterLaneParts::slabStreams;
    static_assert (V::width == perSlab || 2 * V::width == perSlab, "whole slabs or halves");
    for (; from + V::width <= to; from += V::width)
    {
        FilterLaneParts::Slab& slab = b.slabs[from / perSlab];
        if (from % perSlab == 0)
            runGroup<V, 0> (slab, b.record + from, b.inA + from, b.inB + from, b.out + from);
        else if constexpr (V::width < perSlab)
            runGroup<V, V::width> (slab, b.record + from, b.inA + from, b.inB + from, b.out + from);
    }
    return from;
}
} // namespace FilterLaneKernel
