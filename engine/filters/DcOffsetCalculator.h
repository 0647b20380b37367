#pragma once

// DC removal. The engine's DC stage runs on its summed output: a 5 Hz high-pass on each channel,
// so that no offset reaches the effects and the output. Every voice embeds one too and uses only
// its 8 Hz high-pass, which removes the oscillator's offset before the amplifier.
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
    inline float highPass8Left (float x) noexcept { return x - lowPass8 (hp8.stateLeft, hp8ShareLeft, x); }
    inline float highPass8Right (float x) noexcept { return x - lowPass8 (hp8.stateRight, hp8ShareRight, x); }

    OnePole hp5;
    OnePole hp8;
    // How much of each 8 Hz low-pass state is made of input rather than of its start at 0: the
    // state of the same low-pass fed a constant 1 from the same start. 0 before a channel's first
    // sample, exactly 1 once it has settled.
    float hp8ShareLeft = 0.0f;
    float hp8ShareRight = 0.0f;
    float sampleRate = 44100.0f;

private:
    inline float lowPass8 (float& state, float& share, float x) noexcept
    {
        if (share < 1.0f)
            return settlingLowPass8 (state, share, x);
        return OnePole::lowPass (state, hp8.coefficient, x);
    }

    float settlingLowPass8 (float& state, float& share, float x) noexcept;
};
