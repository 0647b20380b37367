#pragma once
#include "engine/filters/HiirOversampler.h"
#include "engine/filters/VekSvfDiodeClipper.h"
#include "hiir/Upsampler2xFpu.h"
#include <cmath>
#include <cstdint>

// The voice filter: two diode-clipped state-variable low-pass stages in series (24 dB per
// octave) at four times the sample rate, with the half-band stages that bring the oscillator's
// two sub-samples per sample up to four and the filter output back to one.
class FilterHandler
{
public:
    FilterHandler();

    // The voice's base sample rate (not four times it). Clears every filter state.
    void setSampleRate (float fs) noexcept;

    // Once per sample: cutoff and resonance go to the first stage; both stages run with its
    // coefficient, damping and clipper variant (through the lane record, so the second stage's
    // own parameter fields are not kept). processBatch runs with the values set here.
    void setParams (float cutoff, float resonance, bool hardClip) noexcept
    {
        filter1.setParamsVintage (cutoff, resonance, hardClip);
        updateLane();
    }

    // One-channel chain: the two sub-samples a, b (already level-scaled) in, one sample out,
    // divided by the pre-gain times 0.1.
    float processMono (float a, float b, float preGain) noexcept;

    // Two-channel chain for the unison path.
    void processStereo (float aLeft, float bLeft, float aRight, float bRight, float preGain,
                        float& outLeft, float& outRight) noexcept;

    // One sample of several voices' chains at once, with the same results as processMono or
    // processStereo on each: the voices' filter steps run side by side, which hides the long
    // dependency chain of each single filter. Before the call each handler's `job` holds its
    // inputs; afterwards its outputs.
    struct Job
    {
        bool stereo = false;
        float aLeft = 0.0f, bLeft = 0.0f, aRight = 0.0f, bRight = 0.0f; // level-scaled sub-samples
        float preGain = 1.0f;
        float outLeft = 0.0f, outRight = 0.0f;
    };
    static void processBatch (FilterHandler* const handlers[], int count) noexcept;

    // The stages' per-sample values as processBatch puts them into lanes, side by side so that
    // four voices' records turn into lanes with a few shuffles.
    struct alignas (16) LaneValues
    {
        float g, twoG, loopGain, clipScale, clipFactor, peakState, peakValue, firstGain, secondGain;
    };
    LaneValues lane {};

    VekSvfDiodeClipper filter1;
    VekSvfDiodeClipper filter2;
    hiir::Upsampler2xFpu<4> upsampler[2];
    HiirOversampler<4> oversampler;
    Job job;

    // Changes whenever the chain's states are set from elsewhere than a FilterLanes that holds
    // them (cleared, restarted, written back): a FilterLanes holding older copies drops them.
    uint32_t stateEpoch = 0;

private:
    // g and the loop gain move every sample; the clipper's values and the input gains only with
    // the clipper variant (the input gains are never changed after construction).
    void updateLane() noexcept
    {
        const float g = filter1.g;
        lane.g = g;
        lane.twoG = 2.0f * g;
        lane.loopGain = filter1.loopGain;
        const bool hardClip = filter1.hardClip;
        if (static_cast<int> (hardClip) != laneHardClip)
        {
            laneHardClip = static_cast<int> (hardClip);
            lane.clipScale = hardClip ? 8.0f : 3.0f;
            lane.clipFactor = hardClip ? 0.8f : 0.75f;
            lane.peakState = filter1.peakState;
            lane.peakValue = filter1.peakValue;
            lane.firstGain = filter1.inputGain;
            lane.secondGain = filter2.inputGain;
        }
    }
    int laneHardClip = -1; // the variant the lane's clipper values were taken for (-1: none yet)

    friend class FilterLanes;

    // A non-finite output restarts the whole chain and gives silence for this sample.
    inline void recoverIfNotFinite (float& out) noexcept
    {
        if (! std::isfinite (out))
            restart (out);
    }
    void restart (float& out) noexcept;
};
