#pragma once

#include "engine/arp/Arpeggiator.h"
#include "engine/arp/ArpeggiatorPhase.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

// The arpeggiator as the engine sees it: the on switch, the step clock
// (free, synced to the tempo, or aligned to the host's position), the rate
// text, and the note list. Parameter listeners may call the set* operations
// from any thread; requests that change the note list (mode, range, hold off)
// are handed to the audio thread, which applies them at its next sample.
template <typename VoiceT>
class ArpSeqController
{
public:
    enum SyncMode
    {
        NO_SYNC = 0,
        SYNC = 1,
        SYNC_HOST = 2
    };

    explicit ArpSeqController (ArpVoiceManagerInterface<VoiceT>& voiceManager)
        : phase (std::make_unique<ArpeggiatorPhase>()),
          arpeggiator (std::make_unique<Arpeggiator<VoiceT>> (voiceManager))
    {
    }

    // ---- parameter side (any thread) ----

    // "arpmode": 0 switches off (the mode setting is kept), 1..5 choose the mode.
    // Returns the new on state.
    bool setMode (float value)
    {
        const int m = (int) std::floor (value + 0.5f);
        if (m >= Arpeggiator<VoiceT>::UP && m <= Arpeggiator<VoiceT>::UP_AND_DOWN_2)
            arpeggiator->modeSetting = m;
        resort = true;
        const bool wasOn = on.exchange (m != 0);
        if (wasOn && m == 0)
            releaseRequest = true;
        return m != 0;
    }

    // "arprange": 0..3 octave copies.
    void setRange (float value)
    {
        const int r = (int) std::floor (value + 0.5f);
        arpeggiator->rangeSetting = r < 0 ? 0 : (r > 3 ? 3 : r);
        resort = true;
    }

    // "arprate": stores the setting and recomputes the clock.
    void setRate (float value)
    {
        rateSetting = value;
        setTempo (value);
    }

    // "arpsyncmode": 0 "NO SYNC", 1 "SYNC", 2 "SYNC HOST".
    void setSyncMode (float value)
    {
        const int s = (int) std::floor (value + 0.5f);
        syncMode = s;
        sync = s != 0;
        phase->syncOn = s != 0;
        setTempo (rateSetting);
    }

    // "hold": latch the sequence; turning it off rebuilds from the keys down.
    void setHold (bool shouldHold)
    {
        if (arpeggiator->hold == shouldHold)
            return;
        arpeggiator->hold = shouldHold;
        if (! shouldHold)
            refreshRequest = true;
    }

    // Free: 0.5..25 Hz. Synced: one of 18 note values at the controller's bpm.
    void setTempo (float setting)
    {
        if (! sync)
        {
            phase->setRate (setting);
            return;
        }
        phase->bpm = (double) bpm.load();
        const int n = (int) std::floor (17.0f * setting + 0.5f);
        phase->setSyncedValue (n);
    }

    std::string getRateText() const { return phase->rateText.get(); }

    // ---- audio thread ----

    // Host tempo (block processing): a new tempo re-derives the clock. A
    // tempo of 0 or less, or not a number, is ignored.
    void setHostTempo (float tempo)
    {
        if (! (tempo > 0.0f) || ! std::isfinite (tempo) || tempo == bpm)
            return;
        bpm = tempo;
        setTempo (rateSetting);
    }

    // "SYNC HOST" while the host plays: the clock follows the host position
    // (quarter notes). A step is flagged when the position crosses a step.
    void alignToHost (double tempo, double positionQuarters, bool timeSignatureValid)
    {
        if (! (tempo > 0.0) || ! std::isfinite (tempo))
            tempo = 120.0;
        phase->bpm = tempo;
        if (! timeSignatureValid || ! std::isfinite (positionQuarters))
            return;
        const double k = phase->factor.load() * phase->sixteenthsPerBeat;
        const float rate = phase->sampleRate.load();
        const double fs = rate > 0.0f ? (double) rate : 44100.0;
        phase->increment = tempo * k / (fs * 60.0);
        const double p = positionQuarters * k;
        double newPhase = p - std::floor (p);
        if (! (newPhase >= 0.0 && newPhase < 1.0))
            newPhase = 0.0;
        if (phase->phase >= 0.95 && newPhase < 0.5)
            phase->hostBeat = true;
        phase->phase = newPhase;
    }

    // The step clock follows a new sample rate at once.
    void setSampleRate (float sampleRate)
    {
        phase->setSampleRate (sampleRate);
        setTempo (rateSetting);
    }

    // Note routing while on. The first key after silence sounds at the next sample.
    void setNoteOn (int channel, int note, float velocity)
    {
        if (arpeggiator->sequenceLength <= 0)
        {
            phase->phase = 1.0;
            stepNow = true;
        }
        arpeggiator->setNoteOn (channel, note, velocity);
    }

    void setNoteOff (int note)
    {
        arpeggiator->setNoteOff (note);
    }

    // One sample of the clock; plays a step when one is due.
    void process()
    {
        if (! on)
        {
            // Switched off: the last step's note would otherwise keep its gate.
            // A plain load first: the exchange (a locked instruction) runs only when a
            // request is pending, not on every sample.
            if (releaseRequest.load (std::memory_order_relaxed) && releaseRequest.exchange (false))
                releaseLastStep();
            return;
        }
        if (releaseRequest.load (std::memory_order_relaxed))
            releaseRequest = false;
        if (refreshRequest.load (std::memory_order_relaxed) && refreshRequest.exchange (false))
        {
            resort = false;
            arpeggiator->refresh();
            // Hold turned off with no key down: silence the latched note.
            if (arpeggiator->sequenceLength <= 0)
                releaseLastStep();
        }
        if (resort.load (std::memory_order_relaxed) && resort.exchange (false))
            arpeggiator->sortAndCalcOctaveAndOutput();

        bool step = false;
        if (phase->hostBeat)
        {
            phase->hostBeat = false;
            step = true;
        }
        else
        {
            step = phase->advance() || stepNow;
        }
        if (! step)
            return;
        arpeggiator->playStep();
        stepNow = false;
    }

    // Releases the note of the last step (all notes off and the reset).
    void releaseLastStep()
    {
        if (arpeggiator->lastVoice == nullptr)
            return;
        arpeggiator->voiceManager.allNotesOff();
        arpeggiator->voiceManager.safeResetByAudioThread();
        arpeggiator->lastVoice = nullptr;
    }

    std::unique_ptr<ArpeggiatorPhase> phase;
    std::unique_ptr<Arpeggiator<VoiceT>> arpeggiator;
    // Settings written by parameter changes (any thread) and by the audio thread's tempo updates.
    std::atomic<bool> sync { false };
    std::atomic<float> bpm { 20.0f };  // until block processing delivers the host tempo
    std::atomic<bool> stepNow { false };
    std::atomic<int> syncMode { NO_SYNC };
    std::atomic<bool> resort { false };
    std::atomic<float> rateSetting { 0.0f };
    std::atomic<bool> on { false };
    std::atomic<bool> refreshRequest { false };   // rebuild from the keys down (hold off)
    std::atomic<bool> releaseRequest { false };   // switched off: release the last step
};
