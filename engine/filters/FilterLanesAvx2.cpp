// The filter lanes eight streams at a time. This is the one unit of the system built for AVX2
// (without FMA, and with contraction of a * b + c into fused steps off, so that every lane
// rounds as the SSE2 path does); FilterLanes calls it only where the processor has AVX2.
//
// Nothing here may be shared with the other units: the lane types are local to this unit, so
// every function built on them is too, and the unit includes no header with functions of its
// own beyond the intrinsics.
#include "engine/filters/FilterLaneKernel.h"
#include "engine/filters/SimdLanes.h"
#include <immintrin.h>

#if defined(__FMA__) || ! defined(__AVX2__)
#error "this unit is built with -mavx2 and without FMA"
#endif

namespace
{
struct Avx2 {};
using Lanes4Avx = Lanes4<Avx2>; // a last group of four streams

struct Lanes8
{
    static constexpr int width = 8;
    __m256 v;

    // Unaligned loads and stores: the block is aligned to 32 bytes only where the allocator
    // honours it, and on AVX2 processors these cost the same on aligned data.
    static Lanes8 load (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
    static Lanes8 all (float x) noexcept { return { _mm256_set1_ps (x) }; }
    static Lanes8 zero() noexcept { return { _mm256_setzero_ps() }; }

    friend Lanes8 operator+ (Lanes8 a, Lanes8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    friend Lanes8 operator- (Lanes8 a, Lanes8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    friend Lanes8 operator* (Lanes8 a, Lanes8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    friend Lanes8 operator/ (Lanes8 a, Lanes8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }

    static Lanes8 bitAnd (Lanes8 a, Lanes8 b) noexcept { return { _mm256_and_ps (a.v, b.v) }; }
    static Lanes8 bitOr (Lanes8 a, Lanes8 b) noexcept { return { _mm256_or_ps (a.v, b.v) }; }
    static Lanes8 andNot (Lanes8 mask, Lanes8 b) noexcept { return { _mm256_andnot_ps (mask.v, b.v) }; }
    static Lanes8 greater (Lanes8 a, Lanes8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OS) }; }
    static Lanes8 equal (Lanes8 a, Lanes8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_EQ_OQ) }; }

    static Lanes8 column (const float* const rows[], int index) noexcept
    {
        return { _mm256_setr_ps (rows[0][index], rows[1][index], rows[2][index], rows[3][index], rows[4][index],
                                 rows[5][index], rows[6][index], rows[7][index]) };
    }

    // Rows i and i + 4 share a register (one per 128-bit half), so the in-half shuffles of the
    // 4x4 transpose turn them into lanes i and i + 4.
    static void transpose8 (const float* const rows[], Lanes8 out[8]) noexcept
    {
        for (int half = 0; half < 2; ++half)
        {
            __m256 r[4];
            for (int i = 0; i < 4; ++i)
                r[i] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rows[i] + 4 * half)),
                                             _mm_loadu_ps (rows[i + 4] + 4 * half), 1);
            const __m256 t0 = _mm256_unpacklo_ps (r[0], r[1]);
            const __m256 t1 = _mm256_unpackhi_ps (r[0], r[1]);
            const __m256 t2 = _mm256_unpacklo_ps (r[2], r[3]);
            const __m256 t3 = _mm256_unpackhi_ps (r[2], r[3]);
            out[4 * half] = { _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)) };
            out[4 * half + 1] = { _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2)) };
            out[4 * half + 2] = { _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)) };
            out[4 * half + 3] = { _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2)) };
        }
    }
};
} // namespace

void FilterLaneParts::runAvx2 (Block& block, int lanes) noexcept
{
    // Groups of eight, then a last group of four in the lower half of the registers (cheaper
    // than a half-filled group of eight).
    const int done = FilterLaneKernel::runGroups<Lanes8> (block, 0, lanes);
    FilterLaneKernel::runGroups<Lanes4Avx> (block, done, lanes);
}
