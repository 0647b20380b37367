#pragma once
#include "engine/ParamHelper.h"
#include "engine/modulators/Envelope.h"
#include "engine/voice/BlepCreator.h"
#include <memory>

namespace vektest
{
// A settings block as the engine builds it for the voices: calibration records, step tables,
// an instant full-level envelope, the filter wide open and nothing else sounding.
inline std::unique_ptr<ParamHelper> makeVoiceSettings()
{
    auto s = std::make_unique<ParamHelper>();
    s->voiceTunings.reset (new VoiceTuningHandler());
    s->blepCreator.reset (new BlepCreator());
    const double instant = Envelope::calcCoef (0.0f);
    s->EnvAttackRate = instant;
    s->EnvFilterAttackRate = instant;
    s->EnvBreakRate = instant;
    s->EnvDecayRate = instant;
    s->EnvReleaseRate = instant;
    s->EnvFilterReleaseRate = instant;
    s->EnvAttackLevel = 1.0;
    s->EnvBreakLevel = 1.0;
    s->EnvSustainLevel = 1.0;
    s->VcfCutoff = 1.0f;
    s->VcfResonance = 0.0f;
    s->ResonanceBoost = 1;
    s->UnisonoVoices = 0;
    s->HpfCutoff = 1;
    return s;
}
} // namespace vektest
