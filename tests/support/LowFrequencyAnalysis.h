// Low-frequency content of rendered audio, as a thump at note-on shows it: the signal through a
// 20-60 Hz band-pass and the RMS of that band over short sliding windows.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vektest
{
// Second-order section (direct form I), designed from the usual bilinear-transform formulas.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    static Biquad make (bool highPass, double frequency, double sampleRate)
    {
        const double w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
        const double alpha = std::sin (w) / (2.0 * 0.70710678118654752);
        const double c = std::cos (w);
        const double a0 = 1.0 + alpha;
        Biquad f;
        f.b0 = (highPass ? (1.0 + c) : (1.0 - c)) * 0.5 / a0;
        f.b1 = (highPass ? -(1.0 + c) : (1.0 - c)) / a0;
        f.b2 = f.b0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// x through an eighth-order 20 Hz high-pass (steep, so that the much larger energy below the band
// at a note-on does not leak in) and a fourth-order 60 Hz low-pass.
inline std::vector<double> band20To60Hz (const std::vector<float>& x, double sampleRate)
{
    Biquad stages[] = { Biquad::make (true, 20.0, sampleRate),  Biquad::make (true, 20.0, sampleRate),
                        Biquad::make (true, 20.0, sampleRate),  Biquad::make (true, 20.0, sampleRate),
                        Biquad::make (false, 60.0, sampleRate), Biquad::make (false, 60.0, sampleRate) };
    std::vector<double> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        double v = x[i];
        for (auto& s : stages)
            v = s.process (v);
        y[i] = v;
    }
    return y;
}

inline double rms (const std::vector<double>& y, size_t start, size_t count)
{
    double sum = 0.0;
    for (size_t i = start; i < start + count && i < y.size(); ++i)
        sum += y[i] * y[i];
    return std::sqrt (sum / static_cast<double> (std::max<size_t> (count, 1)));
}

// Highest RMS over windows of `window` samples that start in [from, to), a quarter window apart.
inline double peakWindowRms (const std::vector<double>& y, size_t from, size_t to, size_t window)
{
    double peak = 0.0;
    for (size_t start = from; start < to && start + window <= y.size(); start += std::max<size_t> (window / 4, 1))
        peak = std::max (peak, rms (y, start, window));
    return peak;
}
} // namespace vektest
