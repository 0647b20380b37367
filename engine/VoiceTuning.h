// Calibration record of one voice: six raw values 0..1 and what the voice derives from them.
//
// Raw 0.5 is neutral. The calibration dialog sets one raw value at a time and the preset
// reader all six; every setter recomputes its derived value so the two never disagree.
// The voice reads the derived values on the audio thread; the dialog reads `active` to
// highlight the records whose voices are sounding.
#pragma once
#include "engine/EngineSetting.h"

class VoiceTuning
{
public:
    VoiceTuning() = default;

    // Raw values 0..1 (the dialog's knobs and the preset document's attributes).
    EngineSetting<float> cutoff { 0.5f };
    EngineSetting<float> detune { 0.5f };
    EngineSetting<float> attack { 0.5f };
    EngineSetting<float> decay { 0.5f };
    EngineSetting<float> release { 0.5f };
    EngineSetting<float> pan { 0.5f };

    // Derived values.
    EngineSetting<float> cutoffOffset { 0.0f };  // added to the voice's filter cutoff
    EngineSetting<float> detuneOffset { 0.0f };  // semitones added to the voice's pitch
    EngineSetting<float> attackFactor { 1.0f };  // multiplies the envelope attack rates
    EngineSetting<float> decayFactor { 1.0f };
    EngineSetting<float> releaseFactor { 1.0f };
    EngineSetting<float> panLeft { 1.0f };
    EngineSetting<float> panRight { 1.0f };

    // Set by the voice at note-on, cleared at its release.
    EngineSetting<bool> active { false };

    void setCutoff (float raw) noexcept;
    void setDetune (float raw) noexcept;
    void setAttack (float raw) noexcept;
    void setDecay (float raw) noexcept;
    void setRelease (float raw) noexcept;
    void setPan (float raw) noexcept;

    // Index order of the six raw values (cutoff, detune, attack, decay, release, pan), as the
    // dialog lays out its knobs and the preset document numbers its attributes.
    enum Value { Cutoff = 0, Detune, Attack, Decay, Release, Pan, NumValues };
    void setValue (int index, float raw) noexcept;
    float getValue (int index) const noexcept;

    // Back to neutral (all raw values 0.5).
    void reset() noexcept;

    // The shared curve: 0.5 * (2 raw - 1)^3, so the ends move fast and the middle is fine-grained.
    static float offsetCurve (float raw) noexcept
    {
        const float x = 2.0f * raw - 1.0f;
        return 0.5f * x * x * x;
    }
};
