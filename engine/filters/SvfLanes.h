#pragma once

// Steps of the diode-clipped state-variable stage side by side, one per lane, for lanes of any
// width V (Lanes4 in SimdLanes.h, or the 8-wide lanes of the AVX2 path).
//
// The voice filter's eight (mono) or sixteen (unison) steps per sample form a long dependency
// chain: a stage's next step needs its own previous one, and the second stage needs the first
// stage's output of the same instant. The filter lanes put the same stage of several filter
// chains (voices or channels) into the lanes and run the first stages on instant i next to the
// second stages on instant i - 1, so the chains of many voices overlap.
//
// Every lane performs exactly the single-precision operations of the scalar step in
// VekSvfDiodeClipper, in the same order, so the results are the same bit for bit, whatever the
// lane width.
namespace SvfLanes
{
// Per-sample values of each lane's stage: coefficient, damping and clipper variant.
template <class V>
struct Constants
{
    V g;
    V twoG;
    V loopGain;
    V clipScale;  // 3 (soft) or 8 (hard)
    V clipFactor; // 0.75 (soft) or 0.8 (hard)
    V peakState;  // |v| beyond which the curve is held at its peak
    V peakValue;
};

template <class V>
inline V select (V mask, V ifSet, V ifClear) noexcept
{
    return V::bitOr (V::bitAnd (mask, ifSet), V::andNot (mask, ifClear));
}

// a * x + b, as the scalar code writes it (multiply, then add; never fused).
template <class V>
inline V mulAdd (V a, V x, V b) noexcept
{
    return a * x + b;
}

// The clipper gain sigma(v) of VekSvfDiodeClipper::clipperGain for each lane's state value.
template <class V>
inline V clipperGain (V v, const Constants<V>& c) noexcept
{
    const V magnitude = V::andNot (V::all (-0.0f), v);
    const V overPeak = V::greater (magnitude, c.peakState);
    const V atZero = V::equal (v, V::zero());

    const V av = V::all (31.4f) * v;
    const V a = av * av;
    const V bv = c.clipScale * v;
    const V b = bv * bv;

    // Sine ripple numerator and denominator (the denominator's polynomial written with negated
    // coefficients: negation is exact, so the value is the same as -c0 - a * (...)).
    V sineNum = mulAdd (V::all (479249.0f), a, V::all (-52785432.0f));
    sineNum = mulAdd (sineNum, a, V::all (1640635904.0f));
    sineNum = mulAdd (sineNum, a, V::all (-11511340032.0f));
    sineNum = V::all (0.01256f) * sineNum;
    V sineDen = mulAdd (V::all (-18361.0f), a, V::all (-3177720.0f));
    sineDen = mulAdd (sineDen, a, V::all (-277920704.0f));
    sineDen = mulAdd (sineDen, a, V::all (-11511340032.0f));

    // tanh numerator and denominator.
    V tanhNum = b + V::all (378.0f);
    tanhNum = mulAdd (tanhNum, b, V::all (17325.0f));
    tanhNum = mulAdd (tanhNum, b, V::all (135135.0f));
    tanhNum = c.clipFactor * tanhNum;
    V tanhDen = mulAdd (V::all (28.0f), b, V::all (3150.0f));
    tanhDen = mulAdd (tanhDen, b, V::all (62370.0f));
    tanhDen = mulAdd (tanhDen, b, V::all (135135.0f));

    const V num = sineNum * tanhDen + tanhNum * sineDen;
    const V den = sineDen * tanhDen;
    // Beyond the peak the gain is peak value / |v|: one division serves both cases.
    const V gain = select (overPeak, c.peakValue, num) / select (overPeak, magnitude, den);
    return select (atZero, V::all (1.0f), gain);
}

// One step of each lane's stage (states s1, s2) with inputs x; returns the low-pass outputs.
template <class V>
inline V step (V& s1, V& s2, V x, const Constants<V>& c) noexcept
{
    const V a = s1;
    const V b = s2;
    const V sigma = clipperGain (a, c);
    const V drive = (a - b * c.g) + x * c.g;
    const V t = (sigma * drive) / (sigma * c.loopGain + c.twoG);
    const V tg = t * c.g;
    const V lp = b + tg;
    s1 = (t + t) - a;
    s2 = lp + tg;
    return lp;
}
} // namespace SvfLanes
