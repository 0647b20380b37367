#pragma once

#include "engine/effects/Chorus.h"

#include <memory>

// The stereo chorus: two lines whose LFOs settle half a period apart.
class ChorusEngine
{
public:
    ChorusEngine();

    // Replaces both lines with new ones for the rate (all state restarts).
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
