/*
 * Setters store each raw calibration value and recompute its derived value in the same call;
 * setValue dispatches by index, and reset returns all six to neutral through it.
 */
#include "engine/VoiceTuning.h"

void VoiceTuning::setCutoff (float raw) noexcept
{
    cutoff = raw;
    cutoffOffset = offsetCurve (raw);
}

void VoiceTuning::setDetune (float raw) noexcept
{
    detune = raw;
    detuneOffset = offsetCurve (raw);
}

void VoiceTuning::setAttack (float raw) noexcept
{
    attack = raw;
    // Raw 0 gives factor 0.5, raw 0.75 gives 1.0625, raw 1 gives 1.5.
    attackFactor = offsetCurve (raw) + 1.0f;
}

void VoiceTuning::setDecay (float raw) noexcept
{
    decay = raw;
    decayFactor = offsetCurve (raw) + 1.0f;
}

void VoiceTuning::setRelease (float raw) noexcept
{
    release = raw;
    releaseFactor = offsetCurve (raw) + 1.0f;
}

void VoiceTuning::setPan (float raw) noexcept
{
    pan = raw;
    // Equal gain 1.0 at the centre; hard left or right gives 1.3333334 on one side and 0 on the other.
    panLeft = 1.3333334f * (1.0f - raw * raw);
    const float other = 1.0f - raw;
    panRight = 1.3333334f * (1.0f - other * other);
}

void VoiceTuning::setValue (int index, float raw) noexcept
{
    switch (index)
    {
        case Cutoff: setCutoff (raw); break;
        case Detune: setDetune (raw); break;
        case Attack: setAttack (raw); break;
        case Decay: setDecay (raw); break;
        case Release: setRelease (raw); break;
        case Pan: setPan (raw); break;
        // Indexes outside 0..5 change nothing.
        default: break;
    }
}

float VoiceTuning::getValue (int index) const noexcept
{
    switch (index)
    {
        case Cutoff: return cutoff;
        case Detune: return detune;
        case Attack: return attack;
        case Decay: return decay;
        case Release: return release;
        case Pan: return pan;
        // Indexes outside 0..5 read as the neutral 0.5.
        default: return 0.5f;
    }
}

void VoiceTuning::reset() noexcept
{
    // Goes through setValue, so each derived value is recomputed too: offsets back to 0, factors
    // to 1, both pan gains to 1.
    for (int i = 0; i < NumValues; ++i)
        setValue (i, 0.5f);
}
