#include "engine/effects/ChorusEngine.h"

namespace
{
constexpr float unusedRate = 0.5f;
constexpr float unusedDelayMs = 5.3f;
}

ChorusEngine::ChorusEngine()
{
    setUpChorus (44100.0f);
}

void ChorusEngine::setUpChorus (float sampleRate)
{
    leftChorus = std::make_unique<Chorus> (sampleRate, 1.0f, unusedRate, unusedDelayMs);
    rightChorus = std::make_unique<Chorus> (sampleRate, 0.5f, unusedRate, unusedDelayMs);
}
