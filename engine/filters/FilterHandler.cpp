#include "engine/filters/FilterHandler.h"
#include "hiir/PolyphaseIir2Designer.h"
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
    float x[4];
    upsampler[0].process_sample (x[0], x[1], a);
    upsampler[0].process_sample (x[2], x[3], b);

    for (float& v : x)
        v = filter2.processMono (filter1.processMono (v * 0.1f));

    const float y[2] = { oversampler.fourToTwo[0].process_sample (x), oversampler.fourToTwo[0].process_sample (x + 2) };
    float z = oversampler.twoToOne[0].process_sample (y) / (preGain * 0.1f);
    recoverIfNotFinite (z);
    return z;
}

void FilterHandler::processStereo (float aLeft, float bLeft, float aRight, float bRight, float preGain,
                                   float& outLeft, float& outRight) noexcept
{
    float l[4], r[4];
    upsampler[0].process_sample (l[0], l[1], aLeft);
    upsampler[0].process_sample (l[2], l[3], bLeft);
    upsampler[1].process_sample (r[0], r[1], aRight);
    upsampler[1].process_sample (r[2], r[3], bRight);

    for (int i = 0; i < 4; ++i)
    {
        l[i] *= 0.1f;
        r[i] *= 0.1f;
        filter1.processSatDiodeReverse (&l[i], &r[i]);
        filter2.processSatDiodeReverse (&l[i], &r[i]);
    }

    auto& down = oversampler;
    HiirOversampler<4>::processDownsampleStereo2 (down.fourToTwo[0], down.fourToTwo[1], &l[0], &r[0], &l[1], &r[1]);
    HiirOversampler<4>::processDownsampleStereo2 (down.fourToTwo[0], down.fourToTwo[1], &l[2], &r[2], &l[3], &r[3]);
    const float leftPair[2] = { l[0], l[2] };
    const float rightPair[2] = { r[0], r[2] };
    const float scale = 1.0f / (preGain * 0.1f);
    outLeft = down.twoToOne[0].process_sample (leftPair) * scale;
    outRight = down.twoToOne[1].process_sample (rightPair) * scale;
    recoverIfNotFinite (outLeft);
    recoverIfNotFinite (outRight);
}

void FilterHandler::recoverIfNotFinite (float& out) noexcept
{
    // A non-finite value would otherwise stay in the recursive states for good: restart the
    // whole chain and output silence for this sample.
    if (std::isfinite (out))
        return;
    out = 0.0f;
    filter1.resetStates();
    filter2.resetStates();
    for (auto& u : upsampler)
        u.clear_buffers();
    oversampler.clear();
}
