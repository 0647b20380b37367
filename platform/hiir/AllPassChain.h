#pragma once

namespace hiir
{
// A chain of first-order all-pass cells (a + z^-1) / (1 + a z^-1), each running at the lower of
// the two rates of a half-band stage. Used by the 2x up- and down-samplers.
template <int NC>
struct AllPassChain
{
    static_assert (NC >= 0, "cell count");

    float coef[NC > 0 ? NC : 1] {};
    float xPrev[NC > 0 ? NC : 1] {};
    float yPrev[NC > 0 ? NC : 1] {};

    inline float process (float x) noexcept
    {
        for (int i = 0; i < NC; ++i)
        {
            const float y = (x - yPrev[i]) * coef[i] + xPrev[i];
            xPrev[i] = x;
            yPrev[i] = y;
            x = y;
        }
        return x;
    }

    void clear() noexcept
    {
        for (int i = 0; i < NC; ++i)
        {
            xPrev[i] = 0.0f;
            yPrev[i] = 0.0f;
        }
    }
};

// Splits NC coefficients into the two chains: even indices to the first, odd to the second.
template <int NC>
struct HalfBandPaths
{
    static constexpr int count0 = (NC + 1) / 2;
    static constexpr int count1 = NC / 2;

    AllPassChain<count0> path0;
    AllPassChain<count1> path1;

    void set_coefs (const double coefs[]) noexcept
    {
        for (int i = 0; i < NC; ++i)
        {
            if (i % 2 == 0)
                path0.coef[i / 2] = static_cast<float> (coefs[i]);
            else
                path1.coef[i / 2] = static_cast<float> (coefs[i]);
        }
    }

    void clear_buffers() noexcept
    {
        path0.clear();
        path1.clear();
    }
};
} // namespace hiir
