#include "engine/voice/VoiceManager.h"

#if __has_include("engine/modulators/LfoHandler.h")
  #include "engine/modulators/LfoHandler.h"
  #define VEK_VOICE_MANAGER_HAS_GLOBAL_LFO 1
#endif

namespace VoiceAllocation
{
void restartGlobalLfo ([[maybe_unused]] ParamHelper& settings, [[maybe_unused]] bool newPhrase) noexcept
{
#ifdef VEK_VOICE_MANAGER_HAS_GLOBAL_LFO
    if (auto* lfo = settings.lfoHandler.get())
        lfo->restartForNote (newPhrase);
#endif
}
} // namespace VoiceAllocation

#if VEK_ENGINE_HAS_SYNTH_VOICE
bool isVoiceSilent (const SynthVoice& voice) noexcept
{
    const int vcaMode = voice.settings.VcaEnvMode;
    const auto& levelEnvelope = (vcaMode == 1 || vcaMode == 3) ? *voice.gateEnv : *voice.ampEnv;
    return levelEnvelope.isSilent();
}
#endif
