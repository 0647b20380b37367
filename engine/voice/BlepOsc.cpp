#include "engine/voice/BlepOsc.h"
#include "engine/voice/BlepMixer.h"
#include "engine/voice/BlepCreator.h"
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace
{
// All bits set for the corrections from the 16th slot on (a = 15..31), which take the step away.
alignas (16) const int32_t stepMask[32] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
} // namespace

void BlepOsc::bind (const BlepCreator& steps, float* ringSlots, int* ringPosition) noexcept
{
    stepRows = steps.getRows();
    ring = ringSlots;
    ringIndex = ringPosition;
}

void BlepOsc::addStep (float samplesAgo, float size) noexcept
{
    if (size == 0.0f)
        return;
    float d = samplesAgo;
    if (! (d >= 0.0f)) // also NaN
        d = 0.0f;
    if (d > 1.0f)
        d = 1.0f;

    const float position = d * static_cast<float> (BlepCreator::pointsPerSample);
    const int i0 = static_cast<int> (position);
    const float fraction = position - static_cast<float> (i0);
    const BlepStepRow& row = stepRows[i0];

    // The correction for the slot u calls on (u = 1..32) is size times the interpolated table,
    // less size itself from the 16th slot on, where the naive value carries the step. The 32nd
    // comes back to the call's own slot, which the mixer has already read: it adds exactly 0.
    // Written twice over, so that the ring's slots 0..31 read their corrections as one run.
    alignas (16) float twice[64];
    const __m128 sizes = _mm_set1_ps (size), fractions = _mm_set1_ps (fraction);
    for (int a = 0; a < 32; a += 4)
    {
        const __m128 t = _mm_add_ps (_mm_load_ps (row.value + a), _mm_mul_ps (_mm_load_ps (row.slope + a), fractions));
        const __m128 mask = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (stepMask + a)));
        const __m128 correction = _mm_sub_ps (_mm_mul_ps (sizes, t), _mm_and_ps (sizes, mask));
        _mm_store_ps (twice + a, correction);
        _mm_store_ps (twice + 32 + a, correction);
    }
    // Slot s gets correction (s - start - 1) & 31.
    const float* corrections = twice + 31 - (*ringIndex & BlepMixer::ringMask);
    for (int slot = 0; slot < BlepMixer::ringSize; slot += 4)
        _mm_storeu_ps (ring + slot, _mm_add_ps (_mm_loadu_ps (ring + slot), _mm_loadu_ps (corrections + slot)));
}

void BlepOsc::takeWidthEdge (float samplesAgo, float amplitude) noexcept
{
    if (level == -1.0f)
        addStep (samplesAgo, amplitude);
    level = 1.0f;
    pastWidth = 1;
}

void BlepOsc::takeWrap (float samplesAgo, float newWidth, float amplitude) noexcept
{
    // Exact for any phase: the same result as subtracting 1 until below 1, without looping.
    phase -= std::floor (phase);
    if (level == 1.0f)
        addStep (samplesAgo, -amplitude);
    level = -1.0f;
    wrapped = true;
    pastWidth = 0;
    width = newWidth;
}

void BlepOsc::takeDueEdgesSilently (float newWidth) noexcept
{
    // Whatever the order of the edges in this call, the last wrap decides the level, and the
    // width edge after it: the same state as takeDueEdges leaves, without timing any edge.
    if (phase >= 1.0f)
    {
        phase -= std::floor (phase);
        level = -1.0f;
        wrapped = true;
        pastWidth = 0;
        width = newWidth;
    }
    if (pastWidth == 0 && phase >= width)
    {
        level = 1.0f;
        pastWidth = 1;
    }
}

void BlepOsc::takeDueEdges (float increment, float newWidth, float amplitude) noexcept
{
    // A section at level 0 adds nothing to the ring: only its phase, level and width move on,
    // so that it sounds as if it had run all along once its level is raised.
    if (amplitude == 0.0f)
    {
        takeDueEdgesSilently (newWidth);
        return;
    }
    for (;;)
    {
        const bool widthDue = pastWidth == 0 && phase >= width;
        if (widthDue && phase < 1.0f)
        {
            takeWidthEdge ((phase - width) / increment, amplitude);
            continue;
        }
        if (phase >= 1.0f)
        {
            const float sinceWrap = (phase - 1.0f) / increment;
            if (widthDue)
            {
                const float sinceWidth = (phase - width) / increment;
                if (sinceWrap < sinceWidth) // the width edge came first
                {
                    takeWidthEdge (sinceWidth, amplitude);
                    continue;
                }
            }
            takeWrap (sinceWrap, newWidth, amplitude);
            continue;
        }
        break;
    }
}

float BlepOsc::getPulseHardSync (float increment, float newWidth, float masterPhase, float masterIncrement,
                                 float amplitude) noexcept
{
    wrapped = false;
    lastIncrement = increment;
    width = newWidth;
    phase += increment;

    const float sinceSync = masterPhase / masterIncrement;
    bool syncDue = sinceSync >= 0.0f;

    for (;;)
    {
        const bool widthDue = pastWidth == 0 && phase >= width;
        const bool wrapDue = phase >= 1.0f;
        const float sinceWidth = widthDue ? (phase - width) / increment : 0.0f;
        const float sinceWrap = wrapDue ? (phase - 1.0f) / increment : 0.0f;

        // The slave's oldest pending event; on a tie the wrap goes first, as in getPulse.
        enum { none, widthEdge, wrap } event = none;
        float since = 0.0f;
        if (widthDue && (! wrapDue || sinceWrap < sinceWidth))
        {
            event = widthEdge;
            since = sinceWidth;
        }
        else if (wrapDue)
        {
            event = wrap;
            since = sinceWrap;
        }

        if (syncDue && (event == none || since < sinceSync))
        {
            if (level == 1.0f)
                addStep (sinceSync, -amplitude);
            level = -1.0f;
            phase = syncPhase + lastIncrement * sinceSync;
            pastWidth = width < syncPhase ? 1 : 0;
            syncDue = false;
            continue;
        }

        if (event == widthEdge)
            takeWidthEdge (since, amplitude);
        else if (event == wrap)
            takeWrap (since, newWidth, amplitude);
        else
            break;
    }
    return level * 0.5f;
}
