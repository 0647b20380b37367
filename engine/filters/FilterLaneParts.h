#pragma once
#include "engine/filters/FilterHandler.h"
#include "engine/filters/SvfLanes.h"
#include <cstddef>

// The pieces FilterLanes is built from: four filter chains (streams) side by side in SSE lanes,
// their two state-variable stages and their half-band stages. Each piece loads its streams'
// states from their handlers into lanes and stores them back; in between the states stay in
// the lanes for as many samples as the same streams come again.
namespace FilterLaneParts
{
// One filter chain at four times the rate: a mono voice's, or one channel of a unison voice.
struct Stream
{
    FilterHandler* handler;
    int channel; // 0 one-channel path, 1 left, 2 right
    bool spare;  // pads a group to four lanes; computed, never stored
};

inline float& stateOne (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s1 : (channel == 1 ? f.s1Left : f.s1Right); }
inline float& stateTwo (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s2 : (channel == 1 ? f.s2Left : f.s2Right); }

// Four streams side by side: one vector of lanes for their first stages, one for their second,
// and the stages' coefficients of the sample.
struct Group
{
    SvfLanes::Lanes first, second;
    SvfLanes::Constants c;
    __m128 firstGain, secondGain;
    __m128 monoLanes; // all bits set in the lanes of one-channel streams

    // The streams' states into lanes (where the chains stand after the previous sample), and
    // which lanes take the one-channel path.
    void loadStates (const Stream* s) noexcept
    {
        monoLanes = _mm_castsi128_ps (_mm_setr_epi32 (s[0].channel == 0 ? -1 : 0, s[1].channel == 0 ? -1 : 0,
                                                      s[2].channel == 0 ? -1 : 0, s[3].channel == 0 ? -1 : 0));
        auto lanes = [s] (auto value) {
            return _mm_setr_ps (value (s[0]), value (s[1]), value (s[2]), value (s[3]));
        };
        first.s1 = lanes ([] (const Stream& x) { return stateOne (x.handler->filter1, x.channel); });
        first.s2 = lanes ([] (const Stream& x) { return stateTwo (x.handler->filter1, x.channel); });
        second.s1 = lanes ([] (const Stream& x) { return stateOne (x.handler->filter2, x.channel); });
        second.s2 = lanes ([] (const Stream& x) { return stateTwo (x.handler->filter2, x.channel); });
    }

    // This sample's coefficients, damping and variant of the streams' stages.
    void loadConstants (const Stream* s) noexcept
    {
        // The second stage runs with the first stage's copied coefficient, damping and variant:
        // each handler's lane record (kept by setParams) holds them side by side, and two 4x4
        // transposes turn four records into lanes.
        const FilterHandler::LaneValues* r[4] = { &s[0].handler->lane, &s[1].handler->lane, &s[2].handler->lane,
                                                  &s[3].handler->lane };
        __m128 a0 = _mm_load_ps (&r[0]->g), a1 = _mm_load_ps (&r[1]->g), a2 = _mm_load_ps (&r[2]->g),
               a3 = _mm_load_ps (&r[3]->g);
        _MM_TRANSPOSE4_PS (a0, a1, a2, a3);
        c.g = a0;
        c.twoG = a1;
        c.loopGain = a2;
        c.clipScale = a3;
        __m128 b0 = _mm_load_ps (&r[0]->clipFactor), b1 = _mm_load_ps (&r[1]->clipFactor),
               b2 = _mm_load_ps (&r[2]->clipFactor), b3 = _mm_load_ps (&r[3]->clipFactor);
        _MM_TRANSPOSE4_PS (b0, b1, b2, b3);
        c.clipFactor = b0;
        c.peakState = b1;
        c.peakValue = b2;
        // The two-channel step scales its input by inputGain; the one-channel step does not.
        const __m128 mono = monoLanes;
        const __m128 one = _mm_set1_ps (1.0f);
        firstGain = SvfLanes::select (mono, one, b3);
        secondGain = SvfLanes::select (mono, one, _mm_setr_ps (r[0]->secondGain, r[1]->secondGain, r[2]->secondGain,
                                                               r[3]->secondGain));
    }

    void store (const Stream* s) noexcept
    {
        using namespace SvfLanes;
        alignas (16) float v[4][4];
        _mm_store_ps (v[0], first.s1);
        _mm_store_ps (v[1], first.s2);
        _mm_store_ps (v[2], second.s1);
        _mm_store_ps (v[3], second.s2);
        for (int i = 0; i < 4; ++i)
        {
            if (s[i].spare)
                continue;
            VekSvfDiodeClipper& f1 = s[i].handler->filter1;
            VekSvfDiodeClipper& f2 = s[i].handler->filter2;
            stateOne (f1, s[i].channel) = v[0][i];
            stateTwo (f1, s[i].channel) = v[1][i];
            stateOne (f2, s[i].channel) = v[2][i];
            stateTwo (f2, s[i].channel) = v[3][i];
        }
    }
};
// The half-band stages of four streams side by side: the all-pass chains' states are loaded
// into lanes (one transpose per four values), stepped with the scalar chain's operations in the
// same order, so each lane's results are the scalar ones bit for bit, and stored back.
template <int N>
struct ChainLanes
{
    static_assert (N == 2 || N == 4, "chains of two or four cells");
    __m128 coef[N];
    __m128 x[N];
    __m128 y[N];
    hiir::AllPassChain<N>* chain[4];

    void load (hiir::AllPassChain<N>* const c[4]) noexcept
    {
        for (int j = 0; j < 4; ++j)
            chain[j] = c[j];
        for (int i = 0; i < N; ++i)
            coef[i] = _mm_set1_ps (c[0]->coef[i]); // the same design in every voice; lane 0 is never padding
        if constexpr (N == 2)
        {
            // xPrev and yPrev follow each other: x0 x1 y0 y1.
            static_assert (offsetof (hiir::AllPassChain<2>, yPrev) == offsetof (hiir::AllPassChain<2>, xPrev) + 2 * sizeof (float));
            __m128 r0 = _mm_loadu_ps (c[0]->xPrev), r1 = _mm_loadu_ps (c[1]->xPrev), r2 = _mm_loadu_ps (c[2]->xPrev),
                   r3 = _mm_loadu_ps (c[3]->xPrev);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            x[0] = r0;
            x[1] = r1;
            y[0] = r2;
            y[1] = r3;
        }
        else
        {
            __m128 r0 = _mm_loadu_ps (c[0]->xPrev), r1 = _mm_loadu_ps (c[1]->xPrev), r2 = _mm_loadu_ps (c[2]->xPrev),
                   r3 = _mm_loadu_ps (c[3]->xPrev);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            x[0] = r0;
            x[1] = r1;
            x[2] = r2;
            x[3] = r3;
            r0 = _mm_loadu_ps (c[0]->yPrev), r1 = _mm_loadu_ps (c[1]->yPrev), r2 = _mm_loadu_ps (c[2]->yPrev),
            r3 = _mm_loadu_ps (c[3]->yPrev);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            y[0] = r0;
            y[1] = r1;
            y[2] = r2;
            y[3] = r3;
        }
    }

    // AllPassChain::process for four lanes.
    inline __m128 process (__m128 in) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            const __m128 out = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (in, y[i]), coef[i]), x[i]);
            x[i] = in;
            y[i] = out;
            in = out;
        }
        return in;
    }

    // Writes the lanes back (transposed again); lanes whose `keep` flag is clear (padding) are
    // dropped.
    void store (const bool keep[4]) noexcept
    {
        if constexpr (N == 2)
        {
            __m128 r0 = x[0], r1 = x[1], r2 = y[0], r3 = y[1];
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const __m128 rows[4] = { r0, r1, r2, r3 };
            for (int j = 0; j < 4; ++j)
                if (keep[j])
                    _mm_storeu_ps (chain[j]->xPrev, rows[j]); // x0 x1 y0 y1
        }
        else
        {
            __m128 r0 = x[0], r1 = x[1], r2 = x[2], r3 = x[3];
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            __m128 q0 = y[0], q1 = y[1], q2 = y[2], q3 = y[3];
            _MM_TRANSPOSE4_PS (q0, q1, q2, q3);
            const __m128 xs[4] = { r0, r1, r2, r3 };
            const __m128 ys[4] = { q0, q1, q2, q3 };
            for (int j = 0; j < 4; ++j)
            {
                if (keep[j])
                {
                    _mm_storeu_ps (chain[j]->xPrev, xs[j]);
                    _mm_storeu_ps (chain[j]->yPrev, ys[j]);
                }
            }
        }
    }
};

// A stream's channel index into its handler's per-channel stages.
inline int stageIndex (const Stream& s) noexcept { return s.channel == 2 ? 1 : 0; }

// What the padding lanes of a group run on: zero states, read and never written.
struct SpareChains
{
    hiir::AllPassChain<2> two;
    hiir::AllPassChain<4> four;
};

// Four streams' upsampler, fourToTwo and twoToOne stages, for a group.
struct HalfBandGroup
{
    bool keep[4];
    ChainLanes<2> up0, up1;     // Upsampler2xFpu<4>: two cells per path
    ChainLanes<4> down0, down1; // Downsampler2xFpu<8>: four cells per path
    ChainLanes<2> last0, last1; // Downsampler2xFpu<4>: two cells per path

    // Streams beyond the real ones (padding) run on spare stages and are never stored.
    void load (const Stream* s, SpareChains& spare) noexcept
    {
        hiir::AllPassChain<2>* u0[4];
        hiir::AllPassChain<2>* u1[4];
        hiir::AllPassChain<4>* d0[4];
        hiir::AllPassChain<4>* d1[4];
        hiir::AllPassChain<2>* l0[4];
        hiir::AllPassChain<2>* l1[4];
        for (int j = 0; j < 4; ++j)
        {
            keep[j] = ! s[j].spare;
            if (! keep[j])
            {
                u0[j] = u1[j] = l0[j] = l1[j] = &spare.two;
                d0[j] = d1[j] = &spare.four;
                continue;
            }
            FilterHandler& f = *s[j].handler;
            const int c = stageIndex (s[j]);
            auto& up = f.upsampler[c].get_paths();
            auto& down = f.oversampler.fourToTwo[c].get_paths();
            auto& last = f.oversampler.twoToOne[c].get_paths();
            u0[j] = &up.path0;
            u1[j] = &up.path1;
            d0[j] = &down.path0;
            d1[j] = &down.path1;
            l0[j] = &last.path0;
            l1[j] = &last.path1;
        }
        up0.load (u0);
        up1.load (u1);
        down0.load (d0);
        down1.load (d1);
        last0.load (l0);
        last1.load (l1);
    }

    void store() noexcept
    {
        up0.store (keep);
        up1.store (keep);
        down0.store (keep);
        down1.store (keep);
        last0.store (keep);
        last1.store (keep);
    }
};
} // namespace FilterLaneParts
