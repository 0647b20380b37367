#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

namespace vektest
{
// Amplitude of the component at `cyclesPerSample` (frequency / sample rate) in x[start ..],
// by correlation with a sine and a cosine over the given span.
inline double toneAmplitude (const std::vector<float>& x, double cyclesPerSample, size_t start, size_t count)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * 3.14159265358979323846 * cyclesPerSample;
    for (size_t i = 0; i < count; ++i)
    {
        const double v = x[start + i];
        re += v * std::cos (w * static_cast<double> (i));
        im += v * std::sin (w * static_cast<double> (i));
    }
    return 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (count);
}

// Phase (radians) of that component relative to a cosine starting at x[start].
inline double tonePhase (const std::vector<float>& x, double cyclesPerSample, size_t start, size_t count)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * 3.14159265358979323846 * cyclesPerSample;
    for (size_t i = 0; i < count; ++i)
    {
        const double v = x[start + i];
        re += v * std::cos (w * static_cast<double> (i));
        im -= v * std::sin (w * static_cast<double> (i));
    }
    return std::atan2 (im, re);
}

inline double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

// Fundamental frequency of a periodic signal in Hz, from the spacing of its rising zero
// crossings (each located by linear interpolation) after removing the mean. A crossing counts
// only after the signal has fallen below -0.3 RMS since the last one, so noise around a slow
// crossing cannot add extra ones. Accurate to well below a cent over a few hundred periods.
inline double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate, size_t start)
{
    double mean = 0.0, power = 0.0;
    for (size_t i = start; i < x.size(); ++i)
        mean += x[i];
    mean /= static_cast<double> (x.size() - start);
    for (size_t i = start; i < x.size(); ++i)
        power += (x[i] - mean) * (x[i] - mean);
    const double hysteresis = 0.3 * std::sqrt (power / static_cast<double> (x.size() - start));

    double first = -1.0, last = -1.0;
    int crossings = 0;
    bool armed = false;
    for (size_t i = start + 1; i < x.size(); ++i)
    {
        const double a = x[i - 1] - mean, b = x[i] - mean;
        if (a < -hysteresis)
            armed = true;
        if (armed && a < 0.0 && b >= 0.0)
        {
            armed = false;
            const double t = static_cast<double> (i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return sampleRate * (crossings - 1) / (last - first);
}
} // namespace vektest

#include <complex>

namespace vektest
{
// In-place radix-2 FFT (size a power of two).
inline void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * 3.14159265358979323846 / static_cast<double> (len);
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Energy that is not at a harmonic of f0, relative to the energy at the harmonics, in dB, over
// 0..maxHz. The signal is windowed (4-term Blackman-Harris); bins within +-6 of a harmonic
// count as harmonic. x.size() must be a power of two.
inline double nonHarmonicDecibels (const std::vector<float>& x, double sampleRate, double f0, double maxHz)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> spectrum (n);
    double mean = 0.0;
    for (float v : x)
        mean += v;
    mean /= static_cast<double> (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = 2.0 * 3.14159265358979323846 * static_cast<double> (i) / static_cast<double> (n);
        const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        spectrum[i] = (x[i] - mean) * w;
    }
    fft (spectrum);

    const double binHz = sampleRate / static_cast<double> (n);
    double harmonic = 0.0, other = 0.0;
    for (size_t k = 8; k < n / 2 && k * binHz <= maxHz; ++k)
    {
        const double f = k * binHz;
        const double nearest = std::round (f / f0) * f0;
        const double energy = std::norm (spectrum[k]);
        if (nearest > 0.0 && std::abs (f - nearest) <= 6.0 * binHz)
            harmonic += energy;
        else
            other += energy;
    }
    return 10.0 * std::log10 (other / harmonic);
}
} // namespace vektest
