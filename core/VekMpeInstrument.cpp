/*
 * Turns incoming MIDI messages into a list of sounding MPE notes with pitch bend, pressure and
 * timbre, and tells an optional listener of each change. processNextMidiEvent hands each message
 * to the zone layout first, then to the note, controller, pedal and dimension handlers. Notes live
 * in an array in start order, oldest at index 0, counted by numNotes and never more than capacity;
 * the last value of each dimension is kept per channel. In legacy mode a channel range replaces
 * the zones and each channel acts on its own notes. A note's release reaches the listener before
 * the note leaves the array.
 */
#include "core/VekMpeInstrument.h"

#include <algorithm>

namespace
{
// Marks a channel that has had no low-bits controller yet; well-formed controller values stay
// within 0..127, so it cannot clash with one.
constexpr juce::uint8 noLowBits = 0xff;
// What a note gets when its release carries no velocity of its own.
const juce::MPEValue releaseVelocity = juce::MPEValue::from7BitInt (64);

constexpr int controllerSustain = 64;
constexpr int controllerSostenuto = 66;
constexpr int controllerPressure = 70;
constexpr int controllerTimbre = 74;
// Controllers 102 and 106 only store low bits per channel; the next 70 or 74 on that channel
// combines them with its own value.
constexpr int controllerPressureLowBits = 102;
constexpr int controllerTimbreLowBits = 106;

// Held by the key, whether or not a pedal also holds the note.
bool isKeyDown (const juce::MPENote& note) noexcept
{
    return note.keyState == juce::MPENote::keyDown || note.keyState == juce::MPENote::keyDownAndSustained;
}
} // namespace

VekMpeInstrument::VekMpeInstrument() noexcept
{
    // Pressure starts at its lowest, bend and timbre in their centre.
    lastValueOnChannel[pitchbendDimension].fill (juce::MPEValue::centreValue());
    lastValueOnChannel[pressureDimension].fill (juce::MPEValue::minValue());
    lastValueOnChannel[timbreDimension].fill (juce::MPEValue::centreValue());
    pressureLowBits.fill (noLowBits);
    timbreLowBits.fill (noLowBits);
    channelSustained.fill (false);
}

juce::MPENote VekMpeInstrument::getNote (int index) const noexcept
{
    return index >= 0 && index < numNotes ? notes[(size_t) index] : juce::MPENote();
}

//==============================================================================
void VekMpeInstrument::setZoneLayout (const juce::MPEZoneLayout& newLayout)
{
    // Every note ends before the layout changes, and the listener hears of a layout change only
    // when the new layout differs; legacy mode is left in either case.
    releaseAllNotes();
    legacyMode.store (false, std::memory_order_relaxed);
    if (zoneLayout != newLayout)
    {
        zoneLayout = newLayout;
        if (listener != nullptr)
            listener->zoneLayoutChanged();
    }
}

void VekMpeInstrument::enableLegacyMode (int pitchbendRange, juce::Range<int> channelRange)
{
    // While legacy mode is on, a second call keeps the first range and bend range; setZoneLayout
    // has to leave legacy mode first.
    if (isLegacyModeEnabled())
        return;

    releaseAllNotes();
    legacyMode.store (true, std::memory_order_relaxed);
    legacyPitchbendRange = pitchbendRange;
    legacyChannels = channelRange;
    zoneLayout.clearAllZones();
    if (listener != nullptr)
        listener->zoneLayoutChanged();
}

void VekMpeInstrument::releaseAllNotes()
{
    // Newest to oldest, with the count cleared once at the end instead of shifting the array after
    // each release.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        note.keyState = juce::MPENote::off;
        note.noteOffVelocity = releaseVelocity;
        if (listener != nullptr)
            listener->noteReleased (note);
    }
    numNotes = 0;
}

//==============================================================================
void VekMpeInstrument::processNextMidiEvent (const juce::MidiMessage& message)
{
    // The layout sees each message before the handlers below, so they work with the layout as this
    // message leaves it.
    zoneLayout.processNextMidiEvent (message); // zone-layout and bend-range RPNs

    const int channel = message.getChannel();
    // isNoteOn (true) also matches a velocity-0 note-on, which ends the note with the release
    // velocity; isNoteOff (false) then matches only true note-off messages.
    if (message.isNoteOn (true))
    {
        if (message.getVelocity() == 0)
            noteOff (channel, message.getNoteNumber(), releaseVelocity);
        else
            noteOn (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    }
    else if (message.isNoteOff (false))
        noteOff (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    else if (message.isResetAllControllers() || message.isAllNotesOff())
        resetAllControllers (channel);
    else if (message.isPitchWheel())
        updateDimension (channel, pitchbendDimension, juce::MPEValue::from14BitInt (message.getPitchWheelValue()));
    else if (message.isChannelPressure())
        updateDimension (channel, pressureDimension, juce::MPEValue::from7BitInt (message.getChannelPressureValue()));
    else if (message.isController())
        controller (channel, message.getControllerNumber(), message.getControllerValue());
    else if (message.isAftertouch() && isMasterChannel (channel))
        polyAftertouch (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getAfterTouchValue()));
}

void VekMpeInstrument::controller (int channel, int number, int value)
{
    // Stored low bits join value as its high seven bits: value 100 with low bits 5 gives 5 + 100 ×
    // 128 = 12805. Low bits are never cleared, so later 70s and 74s reuse them until new ones
    // come.
    const auto fourteenBit = [value] (juce::uint8 lowBits) {
        return lowBits == noLowBits ? juce::MPEValue::from7BitInt (value) : juce::MPEValue::from14BitInt (lowBits + (value << 7));
    };

    // Channels run 1 to 16, hence the - 1 in every per-channel index.
    switch (number)
    {
        // A value of 64 or more is pedal down: 63 is up, 64 down.
        case controllerSustain:         pedal (channel, value >= 64, false); break;
        case controllerSostenuto:       pedal (channel, value >= 64, true); break;
        case controllerPressure:        updateDimension (channel, pressureDimension, fourteenBit (pressureLowBits[(size_t) channel - 1])); break;
        case controllerTimbre:          updateDimension (channel, timbreDimension, fourteenBit (timbreLowBits[(size_t) channel - 1])); break;
        case controllerPressureLowBits: pressureLowBits[(size_t) channel - 1] = (juce::uint8) value; break;
        case controllerTimbreLowBits:   timbreLowBits[(size_t) channel - 1] = (juce::uint8) value; break;
        default: break;
    }
}

//==============================================================================
void VekMpeInstrument::noteOn (int channel, int noteNumber, juce::MPEValue velocity)
{
    if (! isUsingChannel (channel))
        return;

    // The note starts with its channel's key state: keyDownAndSustained while that channel's
    // sustain flag is set.
    juce::MPENote newNote (channel, noteNumber, velocity, initialValue (channel, pitchbendDimension),
                           initialValue (channel, pressureDimension), initialValue (channel, timbreDimension),
                           channelSustained[(size_t) channel - 1] ? juce::MPENote::keyDownAndSustained
                                                                  : juce::MPENote::keyDown);
    updateNoteTotalPitchbend (newNote);

    // The same key again on the same channel starts it anew.
    if (const int playing = findNote (channel, noteNumber); playing >= 0)
        release (playing);

    // A full array gives up its oldest note, so the listener hears that release before noteAdded.
    if (numNotes == capacity)
        release (0);

    notes[(size_t) numNotes++] = newNote;
    if (listener != nullptr)
        listener->noteAdded (newNote);
}

void VekMpeInstrument::noteOff (int channel, int noteNumber, juce::MPEValue velocity)
{
    if (numNotes == 0 || ! isUsingChannel (channel))
        return;

    const int index = findNote (channel, noteNumber);
    if (index < 0)
        return;

    auto& note = notes[(size_t) index];
    // A key let go while the pedal holds the note leaves it sustained; otherwise the note ends.
    note.keyState = note.keyState == juce::MPENote::keyDownAndSustained ? juce::MPENote::sustained : juce::MPENote::off;
    note.noteOffVelocity = velocity;

    // Once no key is down on a member channel, its next note starts from the resting values.
    if (! isLegacyModeEnabled() && lastNotePlayed (channel) < 0)
    {
        lastValueOnChannel[pressureDimension][(size_t) channel - 1] = juce::MPEValue::minValue();
        lastValueOnChannel[pitchbendDimension][(size_t) channel - 1] = juce::MPEValue::centreValue();
        lastValueOnChannel[timbreDimension][(size_t) channel - 1] = juce::MPEValue::centreValue();
    }

    // The listener is told before removeNote shifts the array, while note still refers to this
    // note.
    if (note.keyState == juce::MPENote::off)
    {
        if (listener != nullptr)
            listener->noteReleased (note);
        removeNote (index);
    }
    else if (listener != nullptr)
    {
        listener->noteKeyStateChanged (note);
    }
}

juce::MPEValue VekMpeInstrument::initialValue (int channel, Dimension dimension) const noexcept
{
    // A second note on a channel whose key is still down does not take that note's expression.
    if (! isLegacyModeEnabled() && lastNotePlayed (channel) >= 0)
        return dimension == pressureDimension ? juce::MPEValue::minValue() : juce::MPEValue::centreValue();
    // Otherwise the note takes its channel's last value, so a bend sent before the note-on is
    // heard from its start.
    return lastValueOnChannel[(size_t) dimension][(size_t) channel - 1];
}

//==============================================================================
void VekMpeInstrument::updateDimension (int channel, Dimension dimension, juce::MPEValue value)
{
    // Stored even with no notes playing, so the next note on the channel can start from it.
    lastValueOnChannel[(size_t) dimension][(size_t) channel - 1] = value;
    if (numNotes == 0)
        return;

    if (isMemberChannel (channel))
    {
        // On a member channel only the newest note whose key is down follows; notes held only by a
        // pedal keep their values.
        if (const int index = lastNotePlayed (channel); index >= 0)
            updateDimensionForNote (notes[(size_t) index], dimension, value);
    }
    else if (isMasterChannel (channel))
    {
        // Channel 1 is the lower zone's master; any other master channel belongs to the upper
        // zone.
        updateDimensionMaster (channel == 1, dimension, value);
    }
}

void VekMpeInstrument::updateDimensionMaster (bool lowerZone, Dimension dimension, juce::MPEValue value)
{
    const auto zone = lowerZone ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();
    if (! zone.isActive())
        return;

    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        if (! zone.isUsing (note.midiChannel))
            continue;

        // Master pressure and timbre overwrite each note of the zone; master bend recomputes the
        // note's total from the master value stored by updateDimension.
        if (dimension == pitchbendDimension)
        {
            // The master bend leaves the note's own bend alone and moves its total.
            updateNoteTotalPitchbend (note);
            if (listener != nullptr)
                listener->notePitchbendChanged (note);
        }
        else if (valueOf (note, dimension) != value)
        {
            valueOf (note, dimension) = value;
            tellDimensionChanged (note, dimension);
        }
    }
}

void VekMpeInstrument::updateDimensionForNote (juce::MPENote& note, Dimension dimension, juce::MPEValue value)
{
    if (valueOf (note, dimension) == value)
        return;

    valueOf (note, dimension) = value;
    if (dimension == pitchbendDimension)
        updateNoteTotalPitchbend (note);
    tellDimensionChanged (note, dimension);
}

void VekMpeInstrument::polyAftertouch (int channel, int noteNumber, juce::MPEValue value)
{
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        if (note.midiChannel == channel && note.initialNote == noteNumber && note.pressure != value)
        {
            note.pressure = value;
            tellDimensionChanged (note, pressureDimension);
        }
    }
}

void VekMpeInstrument::updateNoteTotalPitchbend (juce::MPENote& note) const noexcept
{
    if (isLegacyModeEnabled())
    {
        // In legacy mode the note's own bend times the one range is the whole total: +0.5 with
        // range 2 gives 1 semitone.
        note.totalPitchbendInSemitones = note.pitchbend.asSignedFloat() * (float) legacyPitchbendRange;
        return;
    }

    auto zone = zoneLayout.getLowerZone();
    if (! zone.isActive() || ! zone.isUsing (note.midiChannel))
    {
        zone = zoneLayout.getUpperZone();
        if (! zone.isActive() || ! zone.isUsing (note.midiChannel))
            return; // the layout changed under the note: its bend stays as it was
    }

    // Only a member-channel note adds its own bend: a bend of +0.5 with per-note range 48 gives 24
    // semitones, and a master bend of -0.25 with master range 2 adds -0.5, for 23.5.
    float noteSemitones = 0.0f;
    if (zone.isUsingChannelAsMemberChannel (note.midiChannel))
        noteSemitones = note.pitchbend.asSignedFloat() * (float) zone.perNotePitchbendRange;
    const float masterSemitones = lastValueOnChannel[pitchbendDimension][(size_t) zone.getMasterChannel() - 1].asSignedFloat()
                                  * (float) zone.masterPitchbendRange;
    note.totalPitchbendInSemitones = noteSemitones + masterSemitones;
}

//==============================================================================
// Sustain and sostenuto act on a zone from its master channel in MPE mode, and on their own
// channel in legacy mode. Only the sustain pedal makes later notes start sustained.
void VekMpeInstrument::pedal (int channel, bool isDown, bool isSostenuto)
{
    const bool legacy = isLegacyModeEnabled();
    if (legacy ? ! legacyChannels.contains (channel) : ! isMasterChannel (channel))
        return;

    // The zone only matters in MPE mode; in legacy mode notes are matched by channel.
    const auto zone = channel == 1 ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        if (legacy ? note.midiChannel != channel : ! zone.isUsing (note.midiChannel))
            continue;

        // Pedal down sustains held keys; pedal up ends notes held only by the pedal and returns
        // held ones to keyDown. Sostenuto changes the notes already playing in the same way.
        if (note.keyState == juce::MPENote::keyDown && isDown)
            note.keyState = juce::MPENote::keyDownAndSustained;
        else if (note.keyState == juce::MPENote::sustained && ! isDown)
            note.keyState = juce::MPENote::off;
        else if (note.keyState == juce::MPENote::keyDownAndSustained && ! isDown)
            note.keyState = juce::MPENote::keyDown;

        if (note.keyState == juce::MPENote::off)
        {
            if (listener != nullptr)
                listener->noteReleased (note);
            // The loop runs downward, so removeNote shifts only notes already visited and none is
            // skipped.
            removeNote (i);
        }
        else if (listener != nullptr)
        {
            listener->noteKeyStateChanged (note);
        }
    }

    // Sostenuto leaves the channel flags alone, so notes started later are not sustained by it.
    if (isSostenuto)
        return;

    channelSustained[(size_t) channel - 1] = isDown;
    if (! legacy)
    {
        const int first = zone.getFirstMemberChannel();
        const int last = zone.getLastMemberChannel();
        // Member channels of the zone get the flag too; min and max cover a zone whose first
        // member channel lies above its last.
        for (int c = std::min (first, last); c <= std::max (first, last); ++c)
            channelSustained[(size_t) c - 1] = isDown;
    }
}

// All-notes-off and reset-all-controllers end the notes of their channel in legacy mode and of
// their zone on a master channel; on a member channel they do nothing here.
void VekMpeInstrument::resetAllControllers (int channel)
{
    const bool legacy = isLegacyModeEnabled();
    if (legacy && legacyChannels.contains (channel))
    {
        for (int i = numNotes; --i >= 0;)
            if (notes[(size_t) i].midiChannel == channel)
                release (i);
    }
    else if (isMasterChannel (channel))
    {
        const auto zone = channel == 1 ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();
        for (int i = numNotes; --i >= 0;)
            if (zone.isUsing (notes[(size_t) i].midiChannel))
                release (i);
    }
}

//==============================================================================
bool VekMpeInstrument::isMemberChannel (int channel) const noexcept
{
    // In legacy mode each channel of the range counts as a member channel, and no channel counts
    // as a master.
    if (isLegacyModeEnabled())
        return legacyChannels.contains (channel);
    return zoneLayout.getLowerZone().isUsingChannelAsMemberChannel (channel)
           || zoneLayout.getUpperZone().isUsingChannelAsMemberChannel (channel);
}

bool VekMpeInstrument::isMasterChannel (int channel) const noexcept
{
    if (isLegacyModeEnabled())
        return false;
    const auto lower = zoneLayout.getLowerZone();
    const auto upper = zoneLayout.getUpperZone();
    return (lower.isActive() && channel == lower.getMasterChannel()) || (upper.isActive() && channel == upper.getMasterChannel());
}

bool VekMpeInstrument::isUsingChannel (int channel) const noexcept
{
    if (isLegacyModeEnabled())
        return legacyChannels.contains (channel);
    return zoneLayout.getLowerZone().isUsing (channel) || zoneLayout.getUpperZone().isUsing (channel);
}

int VekMpeInstrument::findNote (int channel, int noteNumber) const noexcept
{
    for (int i = 0; i < numNotes; ++i)
        if (notes[(size_t) i].midiChannel == channel && notes[(size_t) i].initialNote == noteNumber)
            return i;
    return -1;
}

// The newest note on the channel whose key is down; notes held only by a pedal are passed over,
// and -1 means none.
int VekMpeInstrument::lastNotePlayed (int channel) const noexcept
{
    for (int i = numNotes; --i >= 0;)
        if (notes[(size_t) i].midiChannel == channel && isKeyDown (notes[(size_t) i]))
            return i;
    return -1;
}

// Ends a note at once, whatever its pedal state, with the release velocity.
void VekMpeInstrument::release (int index)
{
    auto& note = notes[(size_t) index];
    note.keyState = juce::MPENote::off;
    note.noteOffVelocity = releaseVelocity;
    if (listener != nullptr)
        listener->noteReleased (note);
    removeNote (index);
}

void VekMpeInstrument::removeNote (int index) noexcept
{
    // Later notes move down one place, keeping start order; any index above index now names the
    // next note.
    std::move (notes.begin() + index + 1, notes.begin() + numNotes, notes.begin() + index);
    --numNotes;
}

void VekMpeInstrument::tellDimensionChanged (const juce::MPENote& note, Dimension dimension)
{
    if (listener == nullptr)
        return;
    switch (dimension)
    {
        case pressureDimension:  listener->notePressureChanged (note); break;
        case timbreDimension:    listener->noteTimbreChanged (note); break;
        case pitchbendDimension: listener->notePitchbendChanged (note); break;
        case numDimensions:      break;
    }
}

juce::MPEValue& VekMpeInstrument::valueOf (juce::MPENote& note, Dimension dimension) noexcept
{
    switch (dimension)
    {
        case pressureDimension: return note.pressure;
        case timbreDimension:   return note.timbre;
        case pitchbendDimension:
        case numDimensions:     break;
    }
    // Pitch bend, and the numDimensions count, fall through to the note's bend.
    return note.pitchbend;
}
