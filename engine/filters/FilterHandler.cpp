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

        // Upsampling: per channel, the two sub-samples become four instants (first every
        // voice's earlier sub-sample, then every later one, so independent chains sit together).
        for (int i = 0, k = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            f.upsampler[0].process_sample (x[0][k], x[1][k], f.job.aLeft);
            ++k;
            if (f.job.stereo)
            {
                f.upsampler[1].process_sample (x[0][k], x[1][k], f.job.aRight);
                ++k;
            }
        }
        for (int i = 0, k = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            f.upsampler[0].process_sample (x[2][k], x[3][k], f.job.bLeft);
            ++k;
            if (f.job.stereo)
            {
                f.upsampler[1].process_sample (x[2][k], x[3][k], f.job.bRight);
                ++k;
            }
        }

        // Pad to whole groups with silent copies of the last stream.
        const int padded = (streamCount + 3) & ~3;
        for (int k = streamCount; k < padded; ++k)
        {
            streams[k] = streams[streamCount - 1];
            streams[k].spare = true;
            for (auto& instant : x)
                instant[k] = 0.0f;
        }

        // Filtering: the waves of all groups interleaved, so their chains overlap.
        Group groups[maxStreams / 4];
        const int groupCount = padded / 4;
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
        float twoTimes[maxStreams][2];
        int k = 0;
        for (int i = 0; i < n; ++i)
        {
            auto& down = h[i]->oversampler;
            for (int c = 0; c < (h[i]->job.stereo ? 2 : 1); ++c, ++k)
            {
                const float pair[2] = { y[0][k], y[1][k] };
                twoTimes[k][0] = down.fourToTwo[c].process_sample (pair);
            }
        }
        k = 0;
        for (int i = 0; i < n; ++i)
        {
            auto& down = h[i]->oversampler;
            for (int c = 0; c < (h[i]->job.stereo ? 2 : 1); ++c, ++k)
            {
                const float pair[2] = { y[2][k], y[3][k] };
                twoTimes[k][1] = down.fourToTwo[c].process_sample (pair);
            }
        }
        k = 0;
        for (int i = 0; i < n; ++i)
        {
            FilterHandler& f = *h[i];
            auto& down = f.oversampler;
            if (! f.job.stereo)
            {
                float z = down.twoToOne[0].process_sample (twoTimes[k++]) / (f.job.preGain * 0.1f);
                f.recoverIfNotFinite (z);
                f.job.outLeft = z;
                continue;
            }
            const float scale = 1.0f / (f.job.preGain * 0.1f);
            float outLeft = down.twoToOne[0].process_sample (twoTimes[k++]) * scale;
            float outRight = down.twoToOne[1].process_sample (twoTimes[k++]) * scale;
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
