/*
 * Holds the stereo chorus as two lines that differ only in LFO start phase. Left phase 1 and right
 * phase 0.5 start the sweeps at lfoValue 4 and 2. setUpChorus restarts both at a new rate inside
 * their reserved room.
 */
#include "engine/effects/ChorusEngine.h"

#include "engine/common/BufferRates.h"

namespace
{
constexpr float unusedRate = 0.5f;
constexpr float unusedDelayMs = 5.3f;

constexpr float leftPhase = 1.0f;
constexpr float rightPhase = 0.5f;
}

ChorusEngine::ChorusEngine()
{
    leftChorus = std::make_unique<Chorus> (44100.0f, leftPhase, unusedRate, unusedDelayMs);
    rightChorus = std::make_unique<Chorus> (44100.0f, rightPhase, unusedRate, unusedDelayMs);
    // Allocates here, off the audio thread, so every rate up to 192000 plays without a prepare.
    reserveFor (vek::bufferRateReadyWithoutPrepare);
}

void ChorusEngine::reserveFor (float maxSampleRate)
{
    leftChorus->reserveFor (maxSampleRate);
    rightChorus->reserveFor (maxSampleRate);
}

void ChorusEngine::setUpChorus (float sampleRate)
{
    leftChorus->restart (sampleRate, leftPhase);
    rightChorus->restart (sampleRate, rightPhase);
}
