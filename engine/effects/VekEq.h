#pragma once

// Tone stage inside each delay line's feedback loop: a one-pole low-pass
// followed by a fixed 1/8 smoothing pole (the lower half of the tone control
// darkens the echoes) and a one-pole DC-blocking high-pass whose pole moves
// inwards in the upper half (thinning the echoes).
class VekEq
{
public:
    struct LowPass
    {
        float pi = 3.1415927f;
        float two = 2.0f;
        float half = 0.5f;
        float y1 = 0.0f;
        float y2 = 0.0f;
        float y1Previous = 0.0f;
        float y2Previous = 0.0f;
        float scaledState = 0.0f;   // 0.5 * y1
        float a = 0.0f;
        float b = 0.9988f;
        float coefficient = 0.0f;   // G = 2 * (1 - e^x)
        float rateScale = 1.0f;     // min(44100 / fs, 1)
    };

    struct HighPass
    {
        float previousInput = 0.0f;
        float output = 0.0f;
        float rateScale = 1.0f;
        float pole = 1.0f;          // R
    };

    LowPass lowPass;
    HighPass highPass;

    explicit VekEq (float sampleRate = 44100.0f);

    void setSampleRate (float sampleRate);
    // Tone setting 0..1: below 0.5 low-pass from about 190 Hz to 7.8 kHz,
    // above 0.5 an ever stronger high-pass.
    void setTone (float tone);
    void reset();

    inline float process (float y)
    {
        LowPass& lp = lowPass;
        lp.y1 = (y * lp.half - lp.scaledState) * lp.coefficient + lp.y1Previous;
        lp.y2 = 0.125f * lp.y2Previous + 0.875f * lp.y1;
        lp.y1Previous = lp.y1;
        lp.scaledState = lp.half * lp.y1;
        const float lowOut = lp.y2;

        HighPass& hp = highPass;
        hp.output = hp.pole * hp.output + (lowOut - hp.previousInput);
        hp.previousInput = lowOut;
        lp.y2Previous = lowOut;
        return hp.output;
    }
};
