#pragma once
#include "hiir/AllPassChain.h"

namespace hiir
{
// Two-times downsampler: of each pair of input samples the first chain takes the later one and
// the second chain the earlier one; the output is the mean of both chains.
template <int NC>
class Downsampler2xFpu
{
public:
    static constexpr int NBR_COEFS = NC;

    void set_coefs (const double coef_arr[]) noexcept { paths.set_coefs (coef_arr); }

    // in_ptr[0] is the earlier sample of the pair, in_ptr[1] the later one.
    inline float process_sample (const float in_ptr[2]) noexcept
    {
        const float a = paths.path0.process (in_ptr[1]);
        const float b = paths.path1.process (in_ptr[0]);
        return 0.5f * (a + b);
    }

    void process_block (float out_ptr[], const float in_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i)
            out_ptr[i] = process_sample (in_ptr + 2 * i);
    }

    void clear_buffers() noexcept { paths.clear_buffers(); }

    // The two all-pass paths, for code that runs several filters side by side in SIMD lanes.
    HalfBandPaths<NC>& get_paths() noexcept { return paths; }

private:
    HalfBandPaths<NC> paths;
};
} // namespace hiir
