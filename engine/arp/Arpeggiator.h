#pragma once

#include "engine/arp/ArpVoiceManagerInterface.h"
#include "engine/arp/NoteInfo.h"
#include "engine/common/FastMath.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace arp_detail
{
// The voice's cutoff smoother may be held by value or through a pointer.
template <typename T> T& deref (T& value) { return value; }
template <typename T> T& deref (T* pointer) { return *pointer; }
template <typename T> T& deref (std::unique_ptr<T>& pointer) { return *pointer; }
}

// Keeps the held keys, builds the step sequence (octave copies and the mode's
// ordering) and plays one step at a time through the voice pool. Every step
// releases all notes and starts one, so the arpeggio is legato and monophonic.
template <typename VoiceT>
class Arpeggiator
{
public:
    static constexpr int maxSequence = 512;
    static constexpr int highestCopy = 96;   // octave copies above this note are skipped

    enum Mode
    {
        UP = 1,
        DOWN = 2,
        UP_AND_DOWN = 3,
        RANDOM = 4,
        UP_AND_DOWN_2 = 5
    };

    explicit Arpeggiator (ArpVoiceManagerInterface<VoiceT>& manager)
        : seed (vek::seedFromRand()), voiceManager (manager)
    {
        heldNotes.reserve (128);
    }

    // A key goes down: kept once per note number, in order of arrival.
    void setNoteOn (int channel, int note, float velocity)
    {
        const bool known = std::any_of (heldNotes.begin(), heldNotes.end(),
                                        [note] (const NoteInfo& n) { return n.note == note; });
        if (! known)
            heldNotes.push_back ({ note, note, channel, velocity });
        refresh();
    }

    // A key goes up. Releasing the only key (hold off) silences at once.
    void setNoteOff (int note)
    {
        if (heldNotes.size() == 1 && heldNotes.front().note == note && ! hold)
        {
            position = 0;
            voiceManager.allNotesOff();
            voiceManager.safeResetByAudioThread();
            baseCount = position = sequenceLength = 0;
            heldNotes.clear();
            return;
        }
        heldNotes.erase (std::remove_if (heldNotes.begin(), heldNotes.end(),
                                         [note] (const NoteInfo& n) { return n.note == note; }),
                         heldNotes.end());
        if (! hold)
            refresh();
    }

    // Copies the held keys into the scratch list and rebuilds the sequence.
    void refresh()
    {
        baseCount = std::min ((int) heldNotes.size(), maxSequence);
        std::copy (heldNotes.begin(), heldNotes.begin() + baseCount, work);
        sortAndCalcOctaveAndOutput();
    }

    // Takes range and mode over, adds the octave copies and the mode's
    // extension, and publishes the result as the sequence. The held keys keep
    // their order of arrival.
    void sortAndCalcOctaveAndOutput()
    {
        octaves = rangeSetting;
        mode = modeSetting;
        int count = addOctaveArray (work, baseCount);

        // The up-and-down modes double the list; with many keys held the
        // result is bounded to the 512 entries the arrays hold by dropping the
        // highest copies before the extension.
        if (mode == UP_AND_DOWN && count >= 3)
        {
            count = std::min (count, maxSequence / 2 + 1);
            int length = count;
            for (int i = count - 2; i >= 1; --i)
                work[length++] = work[i];
            count = length;
        }
        else if (mode == UP_AND_DOWN_2 && count >= 1)
        {
            count = std::min (count, maxSequence / 2);
            NoteInfo ordered[maxSequence];
            int length = 0;
            ordered[length++] = work[0];
            for (int i = 0; i < count; ++i)
                ordered[length++] = work[i];
            ordered[length++] = work[count - 1];
            for (int i = count - 2; i >= 1; --i)
                ordered[length++] = work[i];
            std::copy (ordered, ordered + length, work);
            count = length;
        }

        std::copy (work, work + count, sequence);
        sequenceLength = count;
    }

    // Appends, for octave k = 1..octaves and each base note in order, the copy
    // 12k higher unless it lies above 96. Returns the new count (0 below 1).
    int addOctaveArray (NoteInfo* list, int count)
    {
        if (count < 1)
            return 0;
        count = std::min (count, maxSequence);
        int length = count;
        for (int k = 1; k <= octaves; ++k)
        {
            for (int i = 0; i < count && length < maxSequence; ++i)
            {
                const int transposed = list[i].note + 12 * k;
                if (transposed <= highestCopy)
                    list[length++] = { transposed, list[i].note, list[i].channel, list[i].velocity };
            }
        }
        return length;
    }

    // One step: picks the entry for the mode and plays it.
    void playStep()
    {
        if (sequenceLength <= 0)
        {
            position = 0;
            lastVoice = nullptr;
            return;
        }
        if (! hold)
            refresh();
        const int n = sequenceLength;
        if (n <= 0)
        {
            position = 0;
            lastVoice = nullptr;
            return;
        }

        int p = position;
        if (p >= n)
            p = 0;
        else if (p < 0)
            p = n - 1;
        position = p;

        int index = 0;
        if (mode == DOWN)
        {
            const int w = std::max (baseCount, 1);
            const int shift = (((octaves * w + w - n) % w) + w) % w;
            index = (((p + n - w + shift) % n) + n) % n;
            position = p - 1;
        }
        else if (mode == RANDOM)
        {
            vek::randomStep (seed);
            index = (int) ((float) (n - 1) * 4.656612873e-10f * (float) (seed & 0x7fffffff) + 0.5f);
            index = std::min (std::max (index, 0), n - 1);
            position = p + 1;
        }
        else
        {
            index = p % n;
            position = p + 1;
        }

        const NoteInfo& step = sequence[index];
        voiceManager.allNotesOff();
        voiceManager.safeResetByAudioThread();
        VoiceT* voice = voiceManager.setNoteOn (step.channel, std::min (std::max (step.note, 0), 127),
                                                step.sourceNote, step.velocity, true);
        if (voice != nullptr && lastVoice != nullptr && voice != lastVoice)
        {
            voice->aftertouch = lastVoice->aftertouch;
            arp_detail::deref (voice->cutoffSmoother).output = arp_detail::deref (lastVoice->cutoffSmoother).output;
        }
        lastVoice = voice;
    }

    int32_t seed;
    std::vector<NoteInfo> heldNotes;
    NoteInfo sequence[maxSequence] {};
    NoteInfo work[maxSequence] {};
    int position = 0;
    int sequenceLength = 0;
    std::atomic<bool> hold { false };
    int baseCount = 0;
    int octaves = 1;
    int mode = UP;
    std::atomic<int> rangeSetting { 1 };
    std::atomic<int> modeSetting { UP };
    VoiceT* lastVoice = nullptr;
    ArpVoiceManagerInterface<VoiceT>& voiceManager;
};
