#include "engine/voice/VoiceManager.h"

#include "engine/modulators/LfoHandler.h"

namespace VoiceAllocation
{
void restartGlobalLfo (ParamHelper& settings, bool newPhrase) noexcept
{
    if (auto* lfo = settings.lfoHandler.get())
        lfo->restartForNote (newPhrase);
}
} // namespace VoiceAllocation

bool isVoiceSilent (const SynthVoice& voice) noexcept
{
    const int vcaMode = voice.settings.VcaEnvMode;
    const auto& levelEnvelope = (vcaMode == 1 || vcaMode == 3) ? *voice.gateEnv : *voice.ampEnv;
    return levelEnvelope.isSilent();
}

bool VoiceManager::renderVoices (float& left, float& right) noexcept
{
    SynthVoice* all[maxVoices];
    for (int i = 0; i < maxVoices; ++i)
        all[i] = voices[(size_t) i].get();
    const bool active = SynthVoice::processVoices (all, maxVoices, &left, &right);
    anyVoiceActive.store (active, std::memory_order_relaxed);
    return active;
}
