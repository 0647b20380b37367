#include "engine/filters/FilterHandler.h"
#include "engine/filters/SvfLanes.h"
#include "hiir/PolyphaseIir2Designer.h"
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Transition bandwidths as the designer gets them: the single-precision values widened.
const double narrowBandwidth = static_cast<double> (0.01f);
const double wideBandwidth = static_cast<double> (0.255f);

// One filter chain at four times the rate: a mono voice's, or one channel of a unison voice.
struct Stream
{
    FilterHandler* handler;
    int channel; // 0 one-channel path, 1 left, 2 right
    bool spare;  // pads a group to four lanes; computed, never stored
};

float& stateOne (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s1 : (channel == 1 ? f.s1Left : f.s1Right); }
float& stateTwo (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s2 : (channel == 1 ? f.s2Left : f.s2Right); }

// Four streams side by side: one vector of lanes for their first stages, one for their second.
// In wave w the first stages take instant w (w < 4) and the second stages instant w - 1
// (w > 0), so five waves filter the four instants and no lane ever waits on another.
struct Group
{
    SvfLanes::Lanes first, second;
    SvfLanes::Constants c;
    __m128 firstGain, secondGain;
    __m128 firstOut; // the first stages' outputs of the previous wave

    void load (const Stream* s) noexcept
    {
        auto lanes = [s] (auto value) {
            return _mm_setr_ps (value (s[0]), value (s[1]), value (s[2]), value (s[3]));
        };
        first.s1 = lanes ([] (const Stream& x) { return stateOne (x.handler->filter1, x.channel); });
        first.s2 = lanes ([] (const Stream& x) { return stateTwo (x.handler->filter1, x.channel); });
        second.s1 = lanes ([] (const Stream& x) { return stateOne (x.handler->filter2, x.channel); });
        second.s2 = lanes ([] (const Stream& x) { return stateTwo (x.handler->filter2, x.channel); });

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
        const __m128 mono = _mm_castsi128_ps (_mm_setr_epi32 (s[0].channel == 0 ? -1 : 0, s[1].channel == 0 ? -1 : 0,
                                                              s[2].channel == 0 ? -1 : 0, s[3].channel == 0 ? -1 : 0));
        const __m128 one = _mm_set1_ps (1.0f);
        firstGain = SvfLanes::select (mono, one, b3);
        secondGain = SvfLanes::select (mono, one, _mm_setr_ps (r[0]->secondGain, r[1]->secondGain, r[2]->secondGain,
                                                               r[3]->secondGain));
    }

    // x: the four streams' inputs of instant w (w < 4); y: where their outputs of instant
    // w - 1 go (w > 0).
    inline void wave (int w, const float* x, float* y) noexcept
    {
        using namespace SvfLanes;
        if (w > 0)
        {
            _mm_storeu_ps (y, step (second, _mm_mul_ps (firstOut, secondGain), c));
        }
        if (w < 4)
        {
            const __m128 input = _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (x), _mm_set1_ps (0.1f)), firstGain);
            firstOut = step (first, input, c);
        }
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
    constexpr int chunk = 12;
    constexpr int maxStreams = 2 * chunk;
    for (int first = 0; first < count; first += chunk)
    {
        const int n = std::min (chunk, count - first);
        FilterHandler* const* h = handlers + first;

        // The streams, and per instant the streams' samples side by side (inputs, then outputs).
        Stream streams[maxStreams];
        alignas (16) float x[4][maxStreams];
        alignas (16) float y[4][maxStreams];
        int streamCount = 0;
        for (int i = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            streams[streamCount++] = { &f, f.job.stereo ? 1 : 0, false };
            if (f.job.stereo)
                streams[streamCount++] = { &f, 2, false };
        }

        // Each stream's two sub-samples, side by side.
        alignas (16) float inA[maxStreams];
        alignas (16) float inB[maxStreams];
        for (int i = 0, k = 0; i < n; ++i)
        {
            const FilterHandler& f = *h[i];
            inA[k] = f.job.aLeft;
            inB[k++] = f.job.bLeft;
            if (f.job.stereo)
            {
                inA[k] = f.job.aRight;
                inB[k++] = f.job.bRight;
            }
        }

        // Pad to whole groups with silent copies of the last stream.
        const int padded = (streamCount + 3) & ~3;
        for (int k = streamCount; k < padded; ++k)
        {
            streams[k] = streams[streamCount - 1];
            streams[k].spare = true;
            inA[k] = 0.0f;
            inB[k] = 0.0f;
        }

        // The half-band stages of every group in lanes, loaded once for the sample.
        SpareChains spare; // padding lanes run on these and are dropped
        HalfBandGroup halfBand[maxStreams / 4];
        const int groupCount = padded / 4;
        for (int g = 0; g < groupCount; ++g)
            halfBand[g].load (streams + 4 * g, spare);

        // Upsampling: per channel, the two sub-samples become four instants (the earlier
        // sub-sample's two, then the later one's).
        for (int g = 0; g < groupCount; ++g)
        {
            auto& u = halfBand[g];
            const __m128 a = _mm_load_ps (inA + 4 * g);
            _mm_store_ps (x[0] + 4 * g, u.up0.process (a));
            _mm_store_ps (x[1] + 4 * g, u.up1.process (a));
            const __m128 b = _mm_load_ps (inB + 4 * g);
            _mm_store_ps (x[2] + 4 * g, u.up0.process (b));
            _mm_store_ps (x[3] + 4 * g, u.up1.process (b));
        }

        // Filtering: the waves of all groups interleaved, so their chains overlap.
        Group groups[maxStreams / 4];
        for (int g = 0; g < groupCount; ++g)
            groups[g].load (streams + 4 * g);
        for (int w = 0; w < 5; ++w)
            for (int g = 0; g < groupCount; ++g)
                groups[g].wave (w, w < 4 ? x[w] + 4 * g : nullptr, w > 0 ? y[w - 1] + 4 * g : nullptr);
        for (int g = 0; g < groupCount; ++g)
            groups[g].store (streams + 4 * g);

        // Downsampling to the sample rate, and the pre-gain taken out again. Each half-band
        // stage is a chain of dependent all-pass cells; going stage by stage across the voices
        // (rather than voice by voice) puts independent chains next to each other.
        // (Downsampler2xFpu::process_sample of a pair: 0.5 * (path0 (second) + path1 (first)).)
        alignas (16) float once[maxStreams];
        const __m128 half = _mm_set1_ps (0.5f);
        for (int g = 0; g < groupCount; ++g)
        {
            auto& d = halfBand[g];
            const __m128 t0 = _mm_mul_ps (half, _mm_add_ps (d.down0.process (_mm_load_ps (y[1] + 4 * g)),
                                                            d.down1.process (_mm_load_ps (y[0] + 4 * g))));
            const __m128 t1 = _mm_mul_ps (half, _mm_add_ps (d.down0.process (_mm_load_ps (y[3] + 4 * g)),
                                                            d.down1.process (_mm_load_ps (y[2] + 4 * g))));
            _mm_store_ps (once + 4 * g, _mm_mul_ps (half, _mm_add_ps (d.last0.process (t1), d.last1.process (t0))));
            d.store();
        }
        int k = 0;
        for (int i = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            if (! f.job.stereo)
            {
                float z = once[k++] / (f.job.preGain * 0.1f);
                f.recoverIfNotFinite (z);
                f.job.outLeft = z;
                continue;
            }
            const float scale = 1.0f / (f.job.preGain * 0.1f);
            float outLeft = once[k++] * scale;
            float outRight = once[k++] * scale;
            f.recoverIfNotFinite (outLeft);
            f.recoverIfNotFinite (outRight);
            f.job.outLeft = outLeft;
            f.job.outRight = outRight;
        }
    }
}

void FilterHandler::restart (float& out) noexcept
{
    // A non-finite value would otherwise stay in the recursive states for good: restart the
    // whole chain and output silence for this sample.
    out = 0.0f;
    filter1.resetStates();
    filter2.resetStates();
    for (auto& u : upsampler)
        u.clear_buffers();
    oversampler.clear();
}
