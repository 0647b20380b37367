/*
 * Draws JUCE's MPE keyboard with its own key bodies and overlays the notes that sound in the
 * processor. setSoundingNotes keeps a snapshot, indexed by note number, and repaints only when it
 * changes. paint lets the base class draw the keys and its own markers first. It then walks the
 * snapshot and draws a marker for each sounding entry, placed by getMarkerCentre and sized by
 * velocity and pressure. The two key painters share one body fill, and only C keys get a text
 * label.
 */
#include "panels/sections/VekMpeKeyboardComponent.h"

#include <cmath>

#include "panels/GraphicHelper.h"

VekMpeKeyboardComponent::VekMpeKeyboardComponent (juce::MPEInstrument& instrument)
    : juce::MPEKeyboardComponent (instrument, juce::KeyboardComponentBase::horizontalKeyboard)
{
    setOpaque (true);
    setBlackNoteLengthProportion (0.6f);
    // A proportion of 1.0 makes black keys as wide as white ones, so both faces read as the same
    // body.
    setBlackNoteWidthProportion (1.0f);
    setWantsKeyboardFocus (false);
}

VekMpeKeyboardComponent::~VekMpeKeyboardComponent() = default;

void VekMpeKeyboardComponent::setSoundingNotes (const SoundingNotes& notes)
{
    // Skipping an unchanged snapshot avoids repainting the whole keyboard when the same notes
    // arrive again.
    if (notes == soundingNotes)
        return;
    soundingNotes = notes;
    repaint();
}

juce::Point<float> VekMpeKeyboardComponent::getMarkerCentre (int midiNoteNumber, const VekMpeNoteSnapshot::Note& note) const
{
    // Between the centres of the two keys around the bent pitch, as JUCE places its own markers.
    const float pitch = juce::jlimit ((float) getRangeStart(), (float) getRangeEnd(), (float) midiNoteNumber + note.bend);
    // Clamping below to rangeEnd - 1 keeps below + 1 a key in range. At pitch 127 with rangeEnd
    // 127, below is 126 and fraction is 1.0, so x lands on key 127's centre. At note 60 with bend
    // 0.5, pitch is 60.5, below is 60 and the marker sits halfway between the centres of keys 60
    // and 61.
    const int below = juce::jmin ((int) std::floor (pitch), getRangeEnd() - 1);
    const float fraction = pitch - (float) below;
    const float x0 = getRectangleForKey (below).getCentreX();
    const float x1 = getRectangleForKey (below + 1).getCentreX();
    // Timbre 0 puts the marker at the bottom of the white keys and timbre 1 at the top. Timbre
    // 0.25 places it at 0.75 of the white key length.
    return { x0 + fraction * (x1 - x0), (1.0f - note.timbre) * getWhiteNoteLength() };
}

void VekMpeKeyboardComponent::paint (juce::Graphics& g)
{
    juce::MPEKeyboardComponent::paint (g);

    // With a key width of 15, radiusScale is 10.
    const float radiusScale = getKeyWidth() / 1.5f;
    for (int n = 0; n < (int) soundingNotes.size(); ++n)
    {
        const auto& note = soundingNotes[(size_t) n];
        if (! note.sounding)
            continue;
        // The array index n is passed as the note number, so the snapshot must hold note n at
        // index n.
        const auto centre = getMarkerCentre (n, note);
        // The filled circle's diameter is 2 * (5 + velocity * radiusScale * 2). With radiusScale
        // 10, velocity 0.5 gives 30 px, and velocity 0 still gives a 10 px dot. The pressure ring
        // uses the same formula.
        const float strike = 2.0f * (5.0f + note.velocity * radiusScale * 2.0f);
        const float press = 2.0f * (5.0f + note.pressure * radiusScale * 2.0f);
        g.setColour (findColour (noteCircleFillColourId));
        g.fillEllipse (juce::Rectangle<float> (strike, strike).withCentre (centre));
        g.setColour (findColour (noteCircleOutlineColourId));
        g.drawEllipse (juce::Rectangle<float> (press, press).withCentre (centre), 1.0f);
    }
}

juce::String VekMpeKeyboardComponent::getKeyLabel (int midiNoteNumber)
{
    // Only multiples of 12 are C keys, so note 60 gets the label C4 and every other key gets an
    // empty string, which makes drawWhiteKey skip the text.
    return midiNoteNumber % 12 == 0 ? juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, 4) : juce::String();
}

float VekMpeKeyboardComponent::getLabelPointHeight (float whiteKeyWidth)
{
    // A 10 px key gives 9 pt; from about 13.3 px up, the height stays at 12 pt.
    return juce::jmin (0.9f * whiteKeyWidth, 12.0f);
}

void VekMpeKeyboardComponent::drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area)
{
    // The body starts 4 px above the area and ends 1 px short of its bottom, so its upper rounded
    // corners lie above the key's top edge.
    const juce::Rectangle<float> r (area.getX(), area.getY() - 4.0f, area.getWidth(), area.getHeight() + 3.0f);
    g.setColour (GraphicHelper::darken (findColour (blackNoteColourId), 0.02f));
    g.fillRoundedRectangle (r, 4.0f);

    const auto outline = GraphicHelper::atOpacity (findColour (textLabelColourId), 0x99);
    g.setColour (outline);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    const auto text = getKeyLabel (midiNoteNumber);
    if (text.isEmpty())
        return;

    juce::Font font (14.0f);
    font = font.withPointHeight (getLabelPointHeight (getKeyWidth()));
    font.setHorizontalScale (0.8f);
    g.setFont (font);
    g.drawText (text,
                juce::Rectangle<float> (area.getX() + 1.0f, area.getY(), juce::jmax (0.0f, area.getWidth() - 1.0f),
                                        juce::jmax (0.0f, area.getHeight() - 2.0f)),
                juce::Justification::centredBottom, false);
}

void VekMpeKeyboardComponent::drawBlackKey (int, juce::Graphics& g, juce::Rectangle<float> area)
{
    // The body starts a sixth of the way down and keeps the full height. With a 60 px key it
    // starts 10 px down and reaches 10 px past the area's bottom.
    const juce::Rectangle<float> r (area.getX(), area.getY() + area.getHeight() / 6.0f, area.getWidth(), area.getHeight());
    g.setColour (GraphicHelper::darken (findColour (blackNoteColourId), 0.02f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (GraphicHelper::atOpacity (findColour (textLabelColourId), 0x99));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}
