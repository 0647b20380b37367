#pragma once

struct BlepStepRow;
class BlepCreator;

// One pulse-shaped section of an oscillator: a phase accumulator with a two-state output
// (low from the cycle start until the phase reaches the width, then high until the wrap) whose
// edges add band-limited step corrections into the owning oscillator's ring.
class BlepOsc
{
public:
    void bind (const BlepCreator& steps, float* ringSlots, int* ringPosition) noexcept;

    void setSampleRate (float fs) noexcept
    {
        sampleRate = fs;
        inverseSampleRate = 1.0f / fs;
    }

    // Advances by increment; returns -0.5 or +0.5 after adding corrections of size amplitude
    // for the edges of this call. A new width takes effect at the next cycle start.
    // Most calls cross no edge: that test stays inline, the edge handling does not.
    inline float getPulse (float increment, float newWidth, float amplitude) noexcept
    {
        wrapped = false;
        lastIncrement = increment;
        phase += increment;
        if (phase >= 1.0f || (pastWidth == 0 && phase >= width))
            takeDueEdges (increment, newWidth, amplitude);
        return level * 0.5f;
    }

    // As getPulse, with a restart at the master's wrap, which happened masterPhase /
    // masterIncrement samples ago. The width takes effect at once.
    float getPulseHardSync (float increment, float newWidth, float masterPhase, float masterIncrement,
                            float amplitude) noexcept;

    // Adds the correction for an edge of signed size `size` that happened `samplesAgo` samples
    // before the end of the current call (0..1).
    void addStep (float samplesAgo, float size) noexcept;

    const BlepStepRow* stepRows = nullptr;
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float* ring = nullptr;
    int* ringIndex = nullptr;
    float phase = 0.0f;
    float level = 1.0f;
    bool wrapped = false;
    float syncPhase = 0.0f;
    float lastIncrement = 0.0f;
    int pastWidth = 0;
    float width = 0.5f;

private:
    // The edges due after the phase advance of getPulse, oldest first.
    void takeDueEdges (float increment, float newWidth, float amplitude) noexcept;
    void takeDueEdgesSilently (float newWidth) noexcept;
    void takeWidthEdge (float samplesAgo, float amplitude) noexcept;
    void takeWrap (float samplesAgo, float newWidth, float amplitude) noexcept;
};
