#pragma once
#include <emmintrin.h>

// Four steps of the diode-clipped state-variable stage side by side, one per SSE lane.
//
// The voice filter's eight (mono) or sixteen (unison) steps per sample form a long dependency
// chain: a stage's next step needs its own previous one, and the second stage needs the first
// stage's output of the same instant. FilterHandler::processBatch puts the same stage of four
// filter chains (voices or channels) into the four lanes and runs the first stages on instant
// i next to the second stages on instant i - 1, so the chains of many voices overlap.
//
// Every lane performs exactly the single-precision operations of the scalar step in
// VekSvfDiodeClipper, in the same order, so the results are the same bit for bit.
namespace SvfLanes
{
struct Lanes
{
    __m128 s1;
    __m128 s2;
};

// Per-sample values of each lane's stage: coefficient, damping and clipper variant.
struct Constants
{
    __m128 g;
    __m128 twoG;
    __m128 loopGain;
    __m128 clipScale;  // 3 (soft) or 8 (hard)
    __m128 clipFactor; // 0.75 (soft) or 0.8 (hard)
    __m128 peakState;  // |v| beyond which the curve is held at its peak
    __m128 peakValue;
};

inline __m128 select (__m128 mask, __m128 ifSet, __m128 ifClear) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, ifClear));
}

// a * x + b, as the scalar code writes it (multiply, then add).
inline __m128 mulAdd (__m128 a, __m128 x, __m128 b) noexcept { return _mm_add_ps (_mm_mul_ps (a, x), b); }

// The clipper gain sigma(v) of VekSvfDiodeClipper::clipperGain for four state values.
inline __m128 clipperGain (__m128 v, const Constants& c) noexcept
{
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
    const __m128 overPeak = _mm_cmpgt_ps (magnitude, c.peakState);
    const __m128 atZero = _mm_cmpeq_ps (v, _mm_setzero_ps());

    const __m128 av = _mm_mul_ps (_mm_set1_ps (31.4f), v);
    const __m128 a = _mm_mul_ps (av, av);
    const __m128 bv = _mm_mul_ps (c.clipScale, v);
    const __m128 b = _mm_mul_ps (bv, bv);

    // Sine ripple numerator and denominator (the denominator's polynomial written with negated
    // coefficients: negation is exact, so the value is the same as -c0 - a * (...)).
    __m128 sineNum = mulAdd (_mm_set1_ps (479249.0f), a, _mm_set1_ps (-52785432.0f));
    sineNum = mulAdd (sineNum, a, _mm_set1_ps (1640635904.0f));
    sineNum = mulAdd (sineNum, a, _mm_set1_ps (-11511340032.0f));
    sineNum = _mm_mul_ps (_mm_set1_ps (0.01256f), sineNum);
    __m128 sineDen = mulAdd (_mm_set1_ps (-18361.0f), a, _mm_set1_ps (-3177720.0f));
    sineDen = mulAdd (sineDen, a, _mm_set1_ps (-277920704.0f));
    sineDen = mulAdd (sineDen, a, _mm_set1_ps (-11511340032.0f));

    // tanh numerator and denominator.
    __m128 tanhNum = _mm_add_ps (b, _mm_set1_ps (378.0f));
    tanhNum = mulAdd (tanhNum, b, _mm_set1_ps (17325.0f));
    tanhNum = mulAdd (tanhNum, b, _mm_set1_ps (135135.0f));
    tanhNum = _mm_mul_ps (c.clipFactor, tanhNum);
    __m128 tanhDen = mulAdd (_mm_set1_ps (28.0f), b, _mm_set1_ps (3150.0f));
    tanhDen = mulAdd (tanhDen, b, _mm_set1_ps (62370.0f));
    tanhDen = mulAdd (tanhDen, b, _mm_set1_ps (135135.0f));

    const __m128 num = _mm_add_ps (_mm_mul_ps (sineNum, tanhDen), _mm_mul_ps (tanhNum, sineDen));
    const __m128 den = _mm_mul_ps (sineDen, tanhDen);
    // Beyond the peak the gain is peak value / |v|: one division serves both cases.
    const __m128 gain = _mm_div_ps (select (overPeak, c.peakValue, num), select (overPeak, magnitude, den));
    return select (atZero, _mm_set1_ps (1.0f), gain);
}

// One step of four lanes with inputs x; returns the low-pass outputs.
inline __m128 step (Lanes& state, __m128 x, const Constants& c) noexcept
{
    const __m128 s1 = state.s1;
    const __m128 s2 = state.s2;
    const __m128 sigma = clipperGain (s1, c);
    const __m128 drive = _mm_add_ps (_mm_sub_ps (s1, _mm_mul_ps (s2, c.g)), _mm_mul_ps (x, c.g));
    const __m128 t = _mm_div_ps (_mm_mul_ps (sigma, drive), _mm_add_ps (_mm_mul_ps (sigma, c.loopGain), c.twoG));
    const __m128 tg = _mm_mul_ps (t, c.g);
    const __m128 lp = _mm_add_ps (s2, tg);
    state.s1 = _mm_sub_ps (_mm_add_ps (t, t), s1);
    state.s2 = _mm_add_ps (lp, tg);
    return lp;
}
} // namespace SvfLanes
