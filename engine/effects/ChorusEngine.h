#pragma once

#include "engine/effects/Chorus.h"

#include <memory>

// The stereo chorus: two lines whose LFOs settle half a period apart.
class ChorusEngine
{
public:
    ChorusEngine();

    // Off the audio thread: makes room in both lines for rates up to maxSampleRate.
    void reserveFor (float maxSampleRate);

    // Restarts both lines at the rate (all state restarts). Never allocates.
    void setUpChorus (float sampleRate);

    // One stereo sample of the engine chain: sets both LFO rates from the chorus
    // rate in Hz and adds each line's wet signal to its channel.
    inline void process (float& left, float& right, float chorusRateHz)
    {
        leftChorus->lfoRate = chorusRateHz / leftChorus->sampleRate;
        rightChorus->lfoRate = chorusRateHz / rightChorus->sampleRate;
        left += leftChorus->process (left);
        right += rightChorus->process (right);
    }

    std::unique_ptr<Chorus> leftChorus;
    std::unique_ptr<Chorus> rightChorus;
};
