// The MPE note tracker of the audio thread.
//
// It follows incoming MIDI the way JUCE's MPEInstrument does, for everything this product asks
// of it: notes on and off (a note-on of velocity 0 is a note-off of velocity 64), pitch bend,
// channel pressure and timbre (controller 74, pressure also on 70; 102 and 106 give their low
// bits), poly aftertouch on a master channel, sustain and sostenuto pedals, all-notes-off and
// reset-all-controllers, the zone-layout and bend-range RPNs that the zone layout reacts to,
// and legacy mode. Each expression on a member channel goes to the last note played there that
// is still held down; a master channel's goes to every note of its zone, and its bend adds to
// each note's own.
//
// Unlike JUCE's instrument it keeps its notes in fixed storage, takes no lock and tells a
// single listener, so that nothing it does on the audio thread allocates or waits. It belongs
// to one thread (the audio thread while the processor plays); only the legacy-mode flag may be
// read from another one.
//
// The storage holds far more notes than can sound at once. Should it fill up all the same, a
// new note first releases the oldest one through the listener: nothing hangs, and no note is
// dropped without the listener hearing of it.
#pragma once

#include <array>
#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

class VekMpeInstrument
{
public:
    using Listener = juce::MPEInstrument::Listener;

    // 16 channels of 8 held or sustained keys each, and as many again.
    static constexpr int capacity = 256;

    VekMpeInstrument() noexcept;

    // The one listener told of every change (nullptr for none). Not owned.
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    void processNextMidiEvent (const juce::MidiMessage& message);

    // Both release every note first. The zone layout leaves legacy mode; legacy mode clears the
    // zones and takes every channel in channelRange as a channel of its own (nothing happens when
    // legacy mode is already on).
    void setZoneLayout (const juce::MPEZoneLayout& newLayout);
    void enableLegacyMode (int pitchbendRange = 2, juce::Range<int> channelRange = { 1, 17 });
    bool isLegacyModeEnabled() const noexcept { return legacyMode.load (std::memory_order_relaxed); }
    const juce::MPEZoneLayout& getZoneLayout() const noexcept { return zoneLayout; }

    // Notes held or sustained, oldest first.
    int getNumPlayingNotes() const noexcept { return numNotes; }
    juce::MPENote getNote (int index) const noexcept;

    // Releases every note, newest first, with note-off velocity 64.
    void releaseAllNotes();

private:
    enum Dimension
    {
        pitchbendDimension,
        pressureDimension,
        timbreDimension,
        numDimensions
    };

    void noteOn (int channel, int noteNumber, juce::MPEValue velocity);
    void noteOff (int channel, int noteNumber, juce::MPEValue velocity);
    void updateDimension (int channel, Dimension dimension, juce::MPEValue value);
    void updateDimensionMaster (bool lowerZone, Dimension dimension, juce::MPEValue value);
    void updateDimensionForNote (juce::MPENote& note, Dimension dimension, juce::MPEValue value);
    void polyAftertouch (int channel, int noteNumber, juce::MPEValue value);
    void controller (int channel, int number, int value);
    void pedal (int channel, bool isDown, bool isSostenuto);
    void resetAllControllers (int channel);
    void updateNoteTotalPitchbend (juce::MPENote& note) const noexcept;
    juce::MPEValue initialValue (int channel, Dimension dimension) const noexcept;

    bool isMemberChannel (int channel) const noexcept;
    bool isMasterChannel (int channel) const noexcept;
    bool isUsingChannel (int channel) const noexcept;
    int findNote (int channel, int noteNumber) const noexcept;
    // The newest note on the channel whose key is still down, or -1.
    int lastNotePlayed (int channel) const noexcept;

    // Marks the note off, tells the listener and removes it.
    void release (int index);
    void removeNote (int index) noexcept;
    void tellDimensionChanged (const juce::MPENote& note, Dimension dimension);

    static juce::MPEValue& valueOf (juce::MPENote& note, Dimension dimension) noexcept;

    Listener* listener = nullptr;
    std::array<juce::MPENote, capacity> notes;
    int numNotes = 0;

    juce::MPEZoneLayout zoneLayout;
    std::atomic<bool> legacyMode { false };
    juce::Range<int> legacyChannels { 1, 17 };
    int legacyPitchbendRange = 2;

    // Per channel: the last value of each dimension, the low bits last given for pressure and
    // timbre (noLowBits when none), and whether new notes start sustained.
    std::array<std::array<juce::MPEValue, 16>, numDimensions> lastValueOnChannel;
    std::array<juce::uint8, 16> pressureLowBits;
    std::array<juce::uint8, 16> timbreLowBits;
    std::array<bool, 16> channelSustained;

    JUCE_DECLARE_NON_COPYABLE (VekMpeInstrument)
};
