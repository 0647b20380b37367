#pragma once
#include "engine/common/ParamChangeUtil.h"

// Adaptive DC offset remover. The engine runs the whole stage on its summed output: it follows
// the level of the first 33 ms after each note-on, adds a matching negative offset and removes
// slow drift. Every voice embeds one too and uses only its 8 Hz high-pass.
class DcOffsetCalculator
{
public:
    // One-pole section (trapezoidal), left and right states.
    struct OnePole
    {
        float sampleRate = 44100.0f;
        float cutoff = 0.0f;
        float coefficient = 0.0f;
        float stateLeft = 0.0f;
        float stateRight = 0.0f;

        void setSampleRate (float fs) noexcept;

        // Returns the low-pass of x for the given state.
        static inline float lowPass (float& state, float coef, float x) noexcept
        {
            const float v = (x - state) * coef;
            const float low = state + v;
            state = low + v;
            return low;
        }
    };

    DcOffsetCalculator();

    void setSampleRate (float fs) noexcept;

    // Engine stage on the summed voices.
    void process (float& left, float& right) noexcept;

    // The voice's DC removal: each channel minus its 8 Hz low-pass.
    inline float highPass8Left (float x) noexcept { return x - OnePole::lowPass (hp8.stateLeft, hp8.coefficient, x); }
    inline float highPass8Right (float x) noexcept { return x - OnePole::lowPass (hp8.stateRight, hp8.coefficient, x); }

    float blockScale = 1.0f;
    int samplesSinceNote = 0;
    int block = 73;
    OnePole lp28;
    OnePole hp5;
    OnePole lp2k;
    OnePole hp8;
    ParamChangeUtil levelSmoother { 10.0f, 44100.0f };
    float level = 0.0f;
    float armed = 0.0f;
    float sampleRate = 44100.0f;
};
