#include "engine/voice/BlepCreator.h"
#include <cmath>

BlepCreator::BlepCreator()
{
    // The sinc's zeros fall every two oscillator samples: the oscillator runs at twice the
    // sample rate, so the step is band-limited to the output's Nyquist frequency.
    constexpr double halfPi = 1.5707963267948966;
    constexpr double windowStep = 0.0015339807878856412; // 2 pi / 4096
    const double a0 = static_cast<double> (0.42f);

    std::array<double, pointCount> windowed {};
    double total = 0.0;
    for (int m = 0; m < pointCount; ++m)
    {
        const double x = m / 128.0 - 16.0;
        double sinc = 1.0;
        if (x != 0.0)
        {
            const double y = x * halfPi;
            sinc = std::sin (y) / y;
        }
        sinc = static_cast<double> (static_cast<float> (sinc));

        const double window = (m == pointCount - 1)
                                  ? -1.3113021848920603e-8
                                  : a0 - 0.5 * std::cos (windowStep * m) + 0.08 * std::cos (2.0 * windowStep * m);
        windowed[static_cast<size_t> (m)] = sinc * window;
        total += windowed[static_cast<size_t> (m)];
    }

    double running = 0.0;
    for (int m = 0; m < pointCount; ++m)
    {
        running += windowed[static_cast<size_t> (m)];
        table[static_cast<size_t> (m)] = static_cast<float> (running / total);
    }

    // The point u samples on from row i is i + 128 u; only points before the last one are read
    // (a step a whole sample ago reaches one slot fewer).
    for (int i = 0; i <= pointsPerSample; ++i)
        for (int u = 1; u <= 32; ++u)
        {
            const int m = i + u * pointsPerSample;
            auto& row = rows[static_cast<size_t> (i)];
            const bool inside = m < pointCount - 1;
            row.value[u - 1] = inside ? table[static_cast<size_t> (m)] : 1.0f;
            row.slope[u - 1] = inside ? table[static_cast<size_t> (m + 1)] - table[static_cast<size_t> (m)] : 0.0f;
        }
}
