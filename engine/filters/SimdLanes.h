#pragma once
#include <emmintrin.h>

// Four single-precision lanes of an SSE register, with the few operations the filter lanes use
// written as operators, so that lane code reads like the scalar code it mirrors and can be
// written once for lanes of any width (see FilterLaneKernel.h).
//
// Every unit that runs lane code instantiates the wrapper with a tag type of its own from an
// anonymous namespace. All functions built on it are then local to that unit: a unit compiled
// for a wider instruction set cannot lend its copies of them to the others at link time.
template <class Tag>
struct Lanes4
{
    static constexpr int width = 4;
    __m128 v;

    // p aligned to 16 bytes.
    static Lanes4 load (const float* p) noexcept { return { _mm_load_ps (p) }; }
    void store (float* p) const noexcept { _mm_store_ps (p, v); }
    static Lanes4 all (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Lanes4 zero() noexcept { return { _mm_setzero_ps() }; }

    friend Lanes4 operator+ (Lanes4 a, Lanes4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Lanes4 operator- (Lanes4 a, Lanes4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Lanes4 operator* (Lanes4 a, Lanes4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Lanes4 operator/ (Lanes4 a, Lanes4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

    // Bit operations and comparisons (all bits set where true).
    static Lanes4 bitAnd (Lanes4 a, Lanes4 b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
    static Lanes4 bitOr (Lanes4 a, Lanes4 b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
    static Lanes4 andNot (Lanes4 mask, Lanes4 b) noexcept { return { _mm_andnot_ps (mask.v, b.v) }; }
    static Lanes4 greater (Lanes4 a, Lanes4 b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    static Lanes4 equal (Lanes4 a, Lanes4 b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }

    // Lane i takes rows[i][index].
    static Lanes4 column (const float* const rows[], int index) noexcept
    {
        return { _mm_setr_ps (rows[0][index], rows[1][index], rows[2][index], rows[3][index]) };
    }

    // The first eight values of each lane's row (16-byte aligned), turned into eight vectors:
    // out[j] lane i = rows[i][j].
    static void transpose8 (const float* const rows[], Lanes4 out[8]) noexcept
    {
        for (int half = 0; half < 2; ++half)
        {
            __m128 r0 = _mm_load_ps (rows[0] + 4 * half), r1 = _mm_load_ps (rows[1] + 4 * half),
                   r2 = _mm_load_ps (rows[2] + 4 * half), r3 = _mm_load_ps (rows[3] + 4 * half);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            out[4 * half] = { r0 };
            out[4 * half + 1] = { r1 };
            out[4 * half + 2] = { r2 };
            out[4 * half + 3] = { r3 };
        }
    }
};
