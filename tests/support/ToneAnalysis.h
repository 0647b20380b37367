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
// crossings (each located by linear interpolation) after removing the mean. Accurate to well
// below a cent for clean periodic signals over a few hundred periods.
inline double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate, size_t start)
{
    double mean = 0.0;
    for (size_t i = start; i < x.size(); ++i)
        mean += x[i];
    mean /= static_cast<double> (x.size() - start);

    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = start + 1; i < x.size(); ++i)
    {
        const double a = x[i - 1] - mean, b = x[i] - mean;
        if (a < 0.0 && b >= 0.0)
        {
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
