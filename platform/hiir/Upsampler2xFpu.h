#pragma once
#include "hiir/AllPassChain.h"

namespace hiir
{
// Two-times upsampler: every input sample feeds both all-pass chains; the first chain gives the
// earlier output sample, the second the later one.
template <int NC>
class Upsampler2xFpu
{
public:
    static constexpr int NBR_COEFS = NC;

    void set_coefs (const double coef_arr[]) noexcept { paths.set_coefs (coef_arr); }

    inline void process_sample (float& out_0, float& out_1, float input) noexcept
    {
        out_0 = paths.path0.process (input);
        out_1 = paths.path1.process (input);
    }

    void process_block (float out_ptr[], const float in_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i)
            process_sample (out_ptr[2 * i], out_ptr[2 * i + 1], in_ptr[i]);
    }

    void clear_buffers() noexcept { paths.clear_buffers(); }

    // The two all-pass paths, for code that runs several filters side by side in SIMD lanes.
    HalfBandPaths<NC>& get_paths() noexcept { return paths; }

private:
    HalfBandPaths<NC> paths;
};
} // namespace hiir
