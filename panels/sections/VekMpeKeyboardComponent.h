#pragma once
#include <array>

#include <juce_audio_utils/juce_audio_utils.h>

#include "core/VekMpeNoteSnapshot.h"

// The on-screen MPE keyboard: JUCE's MPE keyboard with its own key faces. White and black keys
// share one body colour; only the C keys carry their note name.
//
// JUCE's keyboard marks only the notes of the instrument it plays (the mouse's). The notes
// that sound in the processor from the host or a controller are handed in as a snapshot and
// drawn with the same marker: a filled circle for the strike, a ring for the pressure, across
// the keys by pitch bend and up the keys by timbre.
class VekMpeKeyboardComponent : public juce::MPEKeyboardComponent
{
public:
    using SoundingNotes = std::array<VekMpeNoteSnapshot::Note, VekMpeNoteSnapshot::numNotes>;

    explicit VekMpeKeyboardComponent (juce::MPEInstrument&);
    ~VekMpeKeyboardComponent() override;

    // The processor's sounding notes to mark (indexed by note number); repaints only when they
    // differ from the ones shown.
    void setSoundingNotes (const SoundingNotes& notes);
    const SoundingNotes& getSoundingNotes() const noexcept { return soundingNotes; }
    // Where a sounding note's marker is centred, in this component's coordinates.
    juce::Point<float> getMarkerCentre (int midiNoteNumber, const VekMpeNoteSnapshot::Note& note) const;

    void paint (juce::Graphics&) override;

    void drawWhiteKey (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area) override;
    void drawBlackKey (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area) override;

    // The label of a white key: the note name with octave (middle C is C4) for a C, else empty.
    static juce::String getKeyLabel (int midiNoteNumber);
    // The label's point height for a white key width: 0.9 of the width, at most 12.
    static float getLabelPointHeight (float whiteKeyWidth);

private:
    SoundingNotes soundingNotes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekMpeKeyboardComponent)
};
