#include "engine/filters/FilterHandler.h"
#include "engine/filters/SvfLanes.h"
#include "hiir/PolyphaseIir2Designer.h"
#include <algorithm>
#include <cmath>

namespace
{
// Transition bandwidths as the designer gets them: the single-precision values widened.
const double narrowBandwidth = static_cast<double> (0.01f);
const double wideBandwidth = static_cast<double> (0.255f);
} // namespace

namespace
{
// One filter chain's samples at four times the rate: a mono voice's, or one channel of a
// unison voice.
struct Stream
{
    // No initialisers: the batch sets every field it reads, and arrays of these live on the
    // stack of every sample.
    FilterHandler* handler;
    int channel; // 0 one-channel path, 1 left, 2 right
    bool spare;  // fills the second half of a unit; computed, never stored
    float x[4];  // upsampled inputs, then the filtered outputs
};

float& stateOne (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s1 : (channel == 1 ? f.s1Left : f.s1Right); }
float& stateTwo (VekSvfDiodeClipper& f, int channel) noexcept { return channel == 0 ? f.s2 : (channel == 1 ? f.s2Left : f.s2Right); }

// Four lanes: the first stage of streams p and q on instant w, the second stage of p and q on
// instant w - 1. Each wave is one lane-parallel step; five waves filter the four instants.
struct Unit
{
    // Set by load(); no initialisers, as for Stream.
    Stream* p;
    Stream* q;
    SvfLanes::Lanes state;
    SvfLanes::Constants c;
    __m128 firstGain, secondGain;
    __m128 out;
    __m128 s1BeforeLastFirst;  // before wave 3, the first stage's last step
    __m128 s1BeforeLastSecond; // before wave 4, the second stage's last step

    void load() noexcept
    {
        using namespace SvfLanes;
        VekSvfDiodeClipper& p1 = p->handler->filter1;
        VekSvfDiodeClipper& p2 = p->handler->filter2;
        VekSvfDiodeClipper& q1 = q->handler->filter1;
        VekSvfDiodeClipper& q2 = q->handler->filter2;
        state.s1 = _mm_setr_ps (stateOne (p1, p->channel), stateOne (q1, q->channel), stateOne (p2, p->channel), stateOne (q2, q->channel));
        state.s2 = _mm_setr_ps (stateTwo (p1, p->channel), stateTwo (q1, q->channel), stateTwo (p2, p->channel), stateTwo (q2, q->channel));
        // The second stage runs with the first stage's copied coefficient, damping and variant.
        auto lanes = [] (float a, float b) { return _mm_setr_ps (a, b, a, b); };
        c.g = lanes (p1.g, q1.g);
        c.twoG = lanes (2.0f * p1.g, 2.0f * q1.g);
        c.loopGain = lanes (p1.loopGain, q1.loopGain);
        c.clipScale = lanes (p1.hardClip ? 8.0f : 3.0f, q1.hardClip ? 8.0f : 3.0f);
        c.clipFactor = lanes (p1.hardClip ? 0.8f : 0.75f, q1.hardClip ? 0.8f : 0.75f);
        c.peakState = lanes (VekSvfDiodeClipper::clipPeakState (p1.hardClip), VekSvfDiodeClipper::clipPeakState (q1.hardClip));
        c.peakValue = lanes (VekSvfDiodeClipper::clipPeakValue (p1.hardClip), VekSvfDiodeClipper::clipPeakValue (q1.hardClip));
        // The two-channel step scales its input by inputGain; the one-channel step does not.
        auto gain = [] (const Stream& s, const VekSvfDiodeClipper& f) { return s.channel == 0 ? 1.0f : f.inputGain; };
        firstGain = _mm_setr_ps (gain (*p, p1), gain (*q, q1), 0.0f, 0.0f);
        secondGain = _mm_setr_ps (gain (*p, p2), gain (*q, q2), 0.0f, 0.0f);
        out = _mm_setzero_ps();
    }

    // Wave w: the first stage on instant w (w < 4), the second on instant w - 1 (w > 0); lanes
    // outside `commit` keep their states (only in the first and the last wave).
    template <bool allLanes>
    inline void wave (int w, __m128 commit) noexcept
    {
        using namespace SvfLanes;
        const __m128 fresh = w < 4 ? _mm_setr_ps (p->x[w] * 0.1f, q->x[w] * 0.1f, 0.0f, 0.0f) : _mm_setzero_ps();
        // Lanes never mix: a non-finite value in one voice cannot reach its neighbour.
        const __m128 x = _mm_movelh_ps (_mm_mul_ps (fresh, firstGain), _mm_mul_ps (out, secondGain));
        if (w == 3)
            s1BeforeLastFirst = state.s1;
        if (w == 4)
            s1BeforeLastSecond = state.s1;
        out = step<allLanes> (state, x, c, commit);
        if (w > 0)
        {
            p->x[w - 1] = lane2 (out);
            q->x[w - 1] = lane3 (out);
        }
    }

    void store() noexcept
    {
        using namespace SvfLanes;
        for (int i = 0; i < 2; ++i)
        {
            Stream& s = i == 0 ? *p : *q;
            if (s.spare)
                continue;
            VekSvfDiodeClipper& f1 = s.handler->filter1;
            VekSvfDiodeClipper& f2 = s.handler->filter2;
            const __m128 s1 = state.s1, s2 = state.s2;
            stateOne (f1, s.channel) = i == 0 ? lane0 (s1) : lane1 (s1);
            stateTwo (f1, s.channel) = i == 0 ? lane0 (s2) : lane1 (s2);
            stateOne (f2, s.channel) = i == 0 ? lane2 (s1) : lane3 (s1);
            stateTwo (f2, s.channel) = i == 0 ? lane2 (s2) : lane3 (s2);
            if (s.channel == 0)
            {
                // Band-pass value of each stage's last one-channel step.
                f1.bandOut = f1.bandOutAfter (i == 0 ? lane0 (s1BeforeLastFirst) : lane1 (s1BeforeLastFirst));
                f2.bandOut = f2.bandOutAfter (i == 0 ? lane2 (s1BeforeLastSecond) : lane3 (s1BeforeLastSecond));
            }
        }
    }
};

// The partner of an odd stream out: the same filter's values with silence as input.
Stream spareFor (const Stream& partner) noexcept
{
    Stream s;
    s.handler = partner.handler;
    s.channel = partner.channel;
    s.spare = true;
    for (float& v : s.x)
        v = 0.0f;
    return s;
}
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
    for (int first = 0; first < count; first += chunk)
    {
        const int n = std::min (chunk, count - first);
        FilterHandler* const* h = handlers + first;

        // Upsampling: per channel, the two sub-samples become four instants (first every
        // voice's earlier sub-sample, then every later one, so independent chains sit together).
        Stream streams[2 * chunk + 1];
        int streamCount = 0;
        for (int i = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            Stream& left = streams[streamCount++];
            left.handler = &f;
            left.channel = f.job.stereo ? 1 : 0;
            left.spare = false;
            f.upsampler[0].process_sample (left.x[0], left.x[1], f.job.aLeft);
            if (f.job.stereo)
            {
                Stream& right = streams[streamCount++];
                right.handler = &f;
                right.channel = 2;
                right.spare = false;
                f.upsampler[1].process_sample (right.x[0], right.x[1], f.job.aRight);
            }
        }
        for (int i = 0, k = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            f.upsampler[0].process_sample (streams[k].x[2], streams[k].x[3], f.job.bLeft);
            ++k;
            if (f.job.stereo)
            {
                f.upsampler[1].process_sample (streams[k].x[2], streams[k].x[3], f.job.bRight);
                ++k;
            }
        }
        if (streamCount % 2 != 0)
        {
            streams[streamCount] = spareFor (streams[streamCount - 1]);
            ++streamCount;
        }

        // Filtering: the waves of all units interleaved, so the units' chains overlap.
        Unit units[chunk];
        const int unitCount = streamCount / 2;
        for (int u = 0; u < unitCount; ++u)
        {
            units[u].p = &streams[2 * u];
            units[u].q = &streams[2 * u + 1];
            units[u].load();
        }
        const __m128 firstStage = SvfLanes::laneMask (true, true, false, false);
        const __m128 all = SvfLanes::laneMask (true, true, true, true);
        const __m128 secondStage = SvfLanes::laneMask (false, false, true, true);
        for (int u = 0; u < unitCount; ++u)
            units[u].wave<false> (0, firstStage);
        for (int w = 1; w < 4; ++w)
            for (int u = 0; u < unitCount; ++u)
                units[u].wave<true> (w, all);
        for (int u = 0; u < unitCount; ++u)
            units[u].wave<false> (4, secondStage);
        for (int u = 0; u < unitCount; ++u)
            units[u].store();

        // Downsampling to the sample rate, and the pre-gain taken out again. Each half-band
        // stage is a chain of dependent all-pass cells; going stage by stage across the voices
        // (rather than voice by voice) puts independent chains next to each other.
        float twoTimes[2 * chunk][2];
        int s = 0;
        for (int i = 0; i < n; ++i)
        {
            auto& down = h[i]->oversampler;
            for (int c = 0; c < (h[i]->job.stereo ? 2 : 1); ++c, ++s)
                twoTimes[s][0] = down.fourToTwo[c].process_sample (streams[s].x);
        }
        s = 0;
        for (int i = 0; i < n; ++i)
        {
            auto& down = h[i]->oversampler;
            for (int c = 0; c < (h[i]->job.stereo ? 2 : 1); ++c, ++s)
                twoTimes[s][1] = down.fourToTwo[c].process_sample (streams[s].x + 2);
        }
        s = 0;
        for (int i = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            auto& down = f.oversampler;
            if (! f.job.stereo)
            {
                float z = down.twoToOne[0].process_sample (twoTimes[s++]) / (f.job.preGain * 0.1f);
                f.recoverIfNotFinite (z);
                f.job.outLeft = z;
                continue;
            }
            const float scale = 1.0f / (f.job.preGain * 0.1f);
            float outLeft = down.twoToOne[0].process_sample (twoTimes[s++]) * scale;
            float outRight = down.twoToOne[1].process_sample (twoTimes[s++]) * scale;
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
