#include "engine/voice/VoiceManager.h"

#include "engine/modulators/LfoHandler.h"

#include <cmath>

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

VoiceManager::VoiceManager (ParamHelper& settingsBlock)
    : BasicVoiceManager<SynthVoice> (settingsBlock)
{
    for (int i = 0; i < maxVoices; ++i)
    {
        voiceList[i] = voices[(size_t) i].get();
        amplifierEnvelopes[i] = voiceList[i]->ampEnv.get();
    }
}

bool VoiceManager::renderVoices (float& left, float& right) noexcept
{
    // processVoices skips a voice whose amplifier envelope is silent without touching it, so
    // the voices before the first one that sounds can be left out of the call; with none
    // sounding, there is no call at all. Such a voice's state stays as the sample that let it
    // go left it, until a note starts its envelope again.
    int first = 0;
    while (first < maxVoices && amplifierEnvelopes[first]->isSilent())
        ++first;

    if (first == maxVoices)
    {
        // Filter states still held in the lanes go back to their voices (once).
        if (filterLanes.heldHandlers() > 0)
            filterLanes.process (nullptr, 0);
        anyVoiceActive.store (false, std::memory_order_relaxed);
        return false;
    }

    SynthVoice* const* rendered = voiceList + first;
    const int count = maxVoices - first;
    float sumLeft = 0.0f, sumRight = 0.0f;
    const bool active = SynthVoice::processVoices (rendered, count, &sumLeft, &sumRight, &filterLanes);

    // A voice whose state stops being finite would keep it for good (its smoothers feed back on
    // themselves), and its output would poison every stage after it, whose states keep it too.
    // One NaN or infinity among what the voices carry to the next sample makes this sum so;
    // such voices then restart clean, and a sum that is not finite is not passed on. (The
    // voices left out above were looked at when they last rendered; they are summed as well,
    // as a loop of fixed length is the cheaper one.)
    float carried = sumLeft + sumRight;
    for (const SynthVoice* voice : voiceList)
    {
        carried += voice->cutoffSmoother.output + voice->vcaSmoother.output + voice->noteBendSmoother.output
                   + voice->glide.current;
    }
    if (! std::isfinite (carried))
    {
        restartVoicesThatAreNotFinite (std::isfinite (sumLeft + sumRight));
        if (! std::isfinite (sumLeft + sumRight))
            sumLeft = sumRight = 0.0f;
    }
    left += sumLeft;
    right += sumRight;
    anyVoiceActive.store (active, std::memory_order_relaxed);
    return active;
}

void VoiceManager::restartVoicesThatAreNotFinite (bool outputFinite) noexcept
{
    bool found = false;
    for (auto& voice : voices)
    {
        if (! voice->hasFiniteState())
        {
            voice->restartClean();
            found = true;
        }
    }
    // Finite states whose output still overflowed: every sounding voice starts again.
    if (! found && ! outputFinite)
        for (auto& voice : voices)
            if (! voice->isSilent())
                voice->restartClean();
}
