// Voice allocation for the engine's fixed pool of 12 voices.
//
// Four ways of playing: polyphonic (voice stealing or round robin), monophonic last-note
// priority on voice 0, the chord memory played polyphonically, and the chord memory with each
// chord note fixed to its own voice. Requests from other threads (reset, hold) arrive as
// atomics and are applied on the audio thread (a voice's gate and sustain are the audio
// thread's alone). The manager renders nothing: the engine runs every voice each sample.
//
// The allocation logic is the template BasicVoiceManager so that it works on any voice type
// with the fields the rules read (gate, sustain, channel, key, playedNote, velocity,
// aftertouch, tuning.active, setNoteOn, setSampleRate) and a free function
// isVoiceSilent(const VoiceT&). VoiceManager is the engine's instance over SynthVoice.
#pragma once
#include "core/VekMpeInterface.h"
#include "engine/ParamHelper.h"
#include "engine/arp/ArpVoiceManagerInterface.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace VoiceAllocation
{
// Note-on side effects on the global LFO: restart its wave when it is triggered, and restart
// its delay when this note begins a new phrase (no voice was gated or sustained).
void restartGlobalLfo (ParamHelper& settings, bool newPhrase) noexcept;

// Chord note for one used slot of the chord memory: key + slot - 60, held within 0..127
// (anything that would land below 61 plays as note 0).
inline int chordNote (int key, int slotNote) noexcept
{
    const int sum = key + slotNote;
    if (sum < 61)
        return 0;
    return std::min (sum - 60, 127);
}
} // namespace VoiceAllocation

template <typename VoiceT>
class BasicVoiceManager : public VekMpeInterface, public ArpVoiceManagerInterface<VoiceT>
{
public:
    static constexpr int maxVoices = 12;

    BasicVoiceManager (ParamHelper& settingsBlock)
        : settings (settingsBlock)
    {
        recentVoices.reserve (64);
        heldNotes.reserve (128);
        for (int i = 0; i < maxVoices; ++i)
            voices[(size_t) i] = std::make_unique<VoiceT> (settings, i, false);
        voiceCount = maxVoices;
        setSampleRate (44100.0f);
        hold.store (false);
        resetRequested.store (false);
    }

    ~BasicVoiceManager() override = default;

    //==============================================================================
    // Note interface (MIDI, MPE and on-screen keys through the engine).
    void setNoteOn (int channel, int note, float velocity) override
    {
        setNoteOn (channel, note, note, velocity, isMono());
    }

    bool isMono() override { return voiceCount == 1; }

    // Starts a note; key is what a later note-off names. Returns the voice that took it
    // (null in the fixed-voice chord mode).
    VoiceT* setNoteOn (int channel, int note, int key, float velocity, bool mono) override
    {
        bool anyHeld = false;
        for (auto& v : voices)
            anyHeld = anyHeld || v->gate || v->sustain;
        VoiceAllocation::restartGlobalLfo (settings, ! anyHeld);

        const bool chordInPlay = isChordInPlay();
        if (chordInPlay && settings.PortamentoChordOriginalMode)
        {
            holdNote (note);
            playFixedVoiceChord (channel, note, velocity, note);
            purge();
            return nullptr;
        }

        if (! chordInPlay)
        {
            if (mono)
            {
                holdNote (note);
                voices[0]->setNoteOn (channel, note, false, velocity, key);
                return voices[0].get();
            }
            VoiceT* voice = chooseVoice (note);
            voice->setNoteOn (channel, note, false, velocity, key);
            purge();
            return voice;
        }

        VoiceT* last = nullptr;
        for (int slot = 0; slot < ParamHelper::chordSize; ++slot)
        {
            const int slotNote = settings.chordNotes[slot];
            if (slotNote < 0)
                continue;
            const int chordNote = VoiceAllocation::chordNote (note, slotNote);
            last = chooseVoice (chordNote);
            last->setNoteOn (channel, chordNote, false, velocity, key);
        }
        purge();
        return last;
    }

    void setNoteOff (int note) override
    {
        if (isChordInPlay() && settings.PortamentoChordOriginalMode)
        {
            removeHeldNote (note);
            if (heldNotes.empty())
            {
                for (auto& v : voices)
                    release (*v);
                return;
            }
            const int latest = heldNotes.front();
            if (voices[0]->playedNote == latest)
                return;
            playFixedVoiceChord (voices[0]->channel, latest, voices[0]->velocity, latest);
            return;
        }

        if (isMono())
        {
            removeHeldNote (note);
            auto& voice = *voices[0];
            if (heldNotes.empty())
            {
                release (voice);
                return;
            }
            const int latest = heldNotes.front();
            if (voice.playedNote == latest)
                return;
            voice.setNoteOn (voice.channel, latest, false, voice.velocity, latest);
            return;
        }

        for (auto& v : voices)
            if (v->key == note)
                release (*v);
    }

    // Performs a pending reset: in mono use voice 0 keeps sounding.
    void safeResetByAudioThread() override
    {
        if (! resetRequested.load())
            return;
        if (! resetRequested.exchange (false))
            return;
        for (int i = isMono() ? 1 : 0; i < maxVoices; ++i)
        {
            auto& v = *voices[(size_t) i];
            v.gate = false;
            v.tuning.active = false;
            v.sustain = false;
        }
        heldNotes.clear();
    }

    void allNotesOff() override { resetRequested.exchange (true); }

    // Audio thread: brings the voices' sustain in line with `hold` when it has changed since
    // the last call (the voices' flag belongs to the audio thread; other threads only set
    // `hold`).
    void applyHold() noexcept
    {
        const bool requested = hold.load (std::memory_order_relaxed);
        if (requested == holdApplied)
            return;
        holdApplied = requested;
        for (auto& v : voices)
            v->sustain = requested;
    }

    //==============================================================================
    void setChannelPressureValue (int channel, float value)
    {
        if (isMono())
        {
            voices[0]->aftertouch = value;
            return;
        }
        for (auto& v : voices)
            if (v->channel == channel)
                v->aftertouch = value;
    }

    void setSampleRate (float sampleRate)
    {
        for (auto& v : voices)
            v->setSampleRate (sampleRate);
    }

    // Number of voices in use, 1..12. Written by the parameter mapping on any thread.
    void setVoiceCount (int count) noexcept { voiceCount = std::clamp (count, 1, maxVoices); }
    int getVoiceCount() const noexcept { return voiceCount; }

    VoiceT& getVoice (int index) noexcept { return *voices[(size_t) index]; }
    const std::vector<VoiceT*>& getRecentVoices() const noexcept { return recentVoices; }
    const std::vector<int>& getHeldNotes() const noexcept { return heldNotes; }

    //==============================================================================
    std::array<std::unique_ptr<VoiceT>, maxVoices> voices;
    std::atomic<int> voiceCount { maxVoices };
    // Recent-use order, front = most recently started.
    std::vector<VoiceT*> recentVoices;
    // Held keys of the mono and chord modes, front = latest.
    std::vector<int> heldNotes;
    // The hold pedal as asked for (any thread), and as last given to the voices (audio thread).
    std::atomic<bool> hold { false };
    bool holdApplied = false;
    std::atomic<bool> resetRequested { false };
    ParamHelper& settings;
    int roundRobinIndex = 0;
    // At least one voice rendered in the last sample; written by the engine.
    // Written by the audio thread, read by preset loads on the message thread.
    std::atomic<bool> anyVoiceActive { false };

private:
    bool isChordInPlay() const noexcept
    {
        return settings.chordNotes[0] >= 0 && ! settings.chordRecording;
    }

    // Chord note of each used slot k goes to voice k.
    void playFixedVoiceChord (int channel, int key, float velocity, int keyForVoices)
    {
        int voiceIndex = 0;
        for (int slot = 0; slot < ParamHelper::chordSize && voiceIndex < maxVoices; ++slot)
        {
            const int slotNote = settings.chordNotes[slot];
            if (slotNote < 0)
                continue;
            voices[(size_t) voiceIndex++]->setNoteOn (channel, VoiceAllocation::chordNote (key, slotNote),
                                                      false, velocity, keyForVoices);
        }
    }

    // Round robin or the stealing rules, as the settings ask.
    VoiceT* chooseVoice (int note)
    {
        if (settings.RoundRobinMode)
        {
            const int count = std::max (1, voiceCount.load());
            roundRobinIndex = (roundRobinIndex + 1) % count;
            VoiceT* voice = voices[(size_t) roundRobinIndex].get();
            putAtFront (voice);
            return voice;
        }
        return getNewVoice (note);
    }

    VoiceT* getNewVoice (int note)
    {
        const int count = std::clamp (voiceCount.load(), 1, maxVoices);

        // 1. Nothing started yet: voice 0.
        if (recentVoices.empty())
        {
            putAtFront (voices[0].get());
            return voices[0].get();
        }
        // 2. The most recent voice already playing this note.
        for (size_t i = 0; i < recentVoices.size(); ++i)
        {
            VoiceT* voice = recentVoices[i];
            if (voice->playedNote == note)
            {
                moveToFront (i);
                return voice;
            }
        }
        // 3. Any voice in use that plays this note.
        for (int i = 0; i < count; ++i)
        {
            VoiceT* voice = voices[(size_t) i].get();
            if (voice->playedNote == note)
            {
                putAtFront (voice);
                return voice;
            }
        }
        // 4. The first silent voice.
        for (int i = 0; i < count; ++i)
        {
            VoiceT* voice = voices[(size_t) i].get();
            if (isVoiceSilent (*voice))
            {
                putAtFront (voice);
                return voice;
            }
        }
        // 5. The oldest released voice.
        for (size_t i = recentVoices.size(); i-- > 0;)
        {
            VoiceT* voice = recentVoices[i];
            if (! voice->gate)
            {
                moveToFront (i);
                return voice;
            }
        }
        // 6. The oldest voice.
        VoiceT* oldest = recentVoices.back();
        recentVoices.pop_back();
        putAtFront (oldest);
        return oldest;
    }

    // A voice appears once in the recent-use list: an older entry of a voice that starts again
    // would otherwise sit at the back and make rule 6 steal a note that has only just begun.
    void putAtFront (VoiceT* voice)
    {
        recentVoices.erase (std::remove (recentVoices.begin(), recentVoices.end(), voice), recentVoices.end());
        recentVoices.insert (recentVoices.begin(), voice);
    }

    void moveToFront (size_t index)
    {
        VoiceT* voice = recentVoices[index];
        recentVoices.erase (recentVoices.begin() + (std::ptrdiff_t) index);
        putAtFront (voice);
    }

    void purge()
    {
        recentVoices.erase (std::remove_if (recentVoices.begin(), recentVoices.end(),
                                            [] (VoiceT* v) { return isVoiceSilent (*v); }),
                            recentVoices.end());
    }

    // The key becomes the latest held one. A key is held once however often it was struck,
    // as a key of the polyphonic modes is: its one note-off releases it.
    void holdNote (int note)
    {
        removeHeldNote (note);
        heldNotes.insert (heldNotes.begin(), note);
    }

    void removeHeldNote (int note)
    {
        auto it = std::find (heldNotes.begin(), heldNotes.end(), note);
        if (it != heldNotes.end())
            heldNotes.erase (it);
    }

    static void release (VoiceT& voice)
    {
        voice.gate = false;
        voice.tuning.active = false;
    }
};

#include "engine/filters/FilterLanes.h"
#include "engine/voice/SynthVoice.h"

// A voice is silent once its level envelope (the gate envelope in the VCA's gate modes,
// else the amplifier envelope) has been idle for more than two control steps.
bool isVoiceSilent (const SynthVoice& voice) noexcept;

class VoiceManager final : public BasicVoiceManager<SynthVoice>
{
public:
    using BasicVoiceManager<SynthVoice>::setNoteOn;

    explicit VoiceManager (ParamHelper& settingsBlock);

    // One sample of every voice, added to left and right: the same as calling each voice's
    // process() in turn, but with the filters of the sounding voices run side by side, which
    // is much faster. Sets and returns anyVoiceActive. Voices whose state went non-finite
    // restart clean (SynthVoice::restartClean), and a sample whose sum is not finite is not
    // added.
    //
    // A voice whose amplifier envelope has run out is not touched at all (its state stands
    // still until a note starts it, which its envelope shows at once); with every voice so and
    // no filter state held in the lanes, a sample costs one look at each envelope.
    bool renderVoices (float& left, float& right) noexcept;

    // The sounding voices' filter chains, held in lanes from sample to sample.
    FilterLanes filterLanes;

private:
    // The voices and their amplifier envelopes, fixed for the manager's life, so that the
    // look at who sounds is one load per voice.
    SynthVoice* voiceList[maxVoices] {};
    const Envelope* amplifierEnvelopes[maxVoices] {};

    // Restarts the voices whose state is not finite, or, when none is and the output was not
    // finite either, every sounding voice.
    void restartVoicesThatAreNotFinite (bool outputFinite) noexcept;
};
