/*
 * Builds the keyboard strip and keeps it in step with the processor's requested MPE mode. The
 * constructor sets up both keyboards alike, binds the wheels to the non-host tree and runs the
 * poll once. From then on the poll swaps which keyboard shows and releases on-screen MPE notes
 * when MPE is off. It also refreshes the sounding notes and sets its own period. resized sizes the
 * keys so that a whole number of them fits the strip. refreshColours colours both keyboards from
 * lightColour and darkColour.
 */
#include "panels/sections/VekKeyboardComponent.h"

#include "core/VekConstants.h"
#include "core/VekMpeProcessor.h"
#include "panels/GraphicHelper.h"
#include "panels/VekDisplay.h"

VekKeyboardComponent::VekKeyboardComponent (juce::MidiKeyboardState& keyboardState, VekOnScreenMidi& onScreenMidi,
                                            VekMpeProcessor& processor, juce::AudioProcessorValueTreeState& nonHostTree,
                                            VekDisplay& display)
    : mpeProcessor (processor),
      onScreenInstrument (keyboardState, onScreenMidi),
      midiKeyboard (keyboardState),
      mpeKeyboard (onScreenInstrument)
{
    setOpaque (true);

    for (juce::KeyboardComponentBase* k : { static_cast<juce::KeyboardComponentBase*> (&midiKeyboard),
                                            static_cast<juce::KeyboardComponentBase*> (&mpeKeyboard) })
    {
        // With middle C named C4, note 36 is C2, the leftmost key shown.
        k->setOctaveForMiddleC (4);
        k->setLowestVisibleKey (36);
    }

    refreshColours();

    // Neither keyboard takes the keyboard focus, so typing never plays notes.
    for (juce::Component* k : { static_cast<juce::Component*> (&midiKeyboard), static_cast<juce::Component*> (&mpeKeyboard) })
    {
        k->setWantsKeyboardFocus (false);
        k->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*k);
    }

    addAndMakeVisible (pitchWheel);
    // The modulation wheel starts hidden; resized leaves room for it only while it is visible.
    addChildComponent (modulationWheel);

    modulationWheel.setComponentID (vek::paramModulationWheel);
    pitchWheel.setComponentID (vek::paramPitchWheel);
    modulationWheelAttachment = std::make_unique<VekSliderAttachment> (nonHostTree, vek::paramModulationWheel, modulationWheel,
                                                                       &display);
    pitchWheelAttachment = std::make_unique<VekSliderAttachment> (nonHostTree, vek::paramPitchWheel, pitchWheel, &display);
    pitchWheel.springBack = true;

    // The keyboard that matches the MPE state from the start, then kept in step with it (the
    // callback starts the timer at the rate the shown keyboard needs).
    timerCallback();
}

VekKeyboardComponent::~VekKeyboardComponent()
{
    // Drops the wheel attachments explicitly before any member is destroyed.
    modulationWheelAttachment.reset();
    pitchWheelAttachment.reset();
}

float VekKeyboardComponent::whiteKeyWidthFor (int stripWidth)
{
    // Takes as many whole 36-pixel keys as fit and widens them to fill the strip. For example,
    // 1000 pixels gives 27 keys of about 37.04 pixels. A strip under 36 pixels wide gets 36.
    const int keys = stripWidth / 36;
    return keys > 0 ? (float) stripWidth / (float) keys : 36.0f;
}

void VekKeyboardComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const float k = whiteKeyWidthFor (w);
    // With the modulation wheel shown, the keyboard starts after two key widths plus 30 pixels,
    // otherwise after one plus 20; at k = 37 that is x 104 or 57.
    const int x = modulationWheel.isVisible() ? (int) (2.0f * k + 30.0f) : (int) (20.0f + k);

    midiKeyboard.setBounds (x, 2, w - x - 8, h - 2);
    mpeKeyboard.setBounds (x, 2, w - x - 8, h - 2);
    for (juce::KeyboardComponentBase* kb : { static_cast<juce::KeyboardComponentBase*> (&midiKeyboard),
                                             static_cast<juce::KeyboardComponentBase*> (&mpeKeyboard) })
    {
        kb->setKeyWidth (k);
        // A 1-pixel scroll button, whose colours refreshColours makes transparent, keeps the
        // arrows out of sight.
        kb->setScrollButtonWidth (1);
    }

    pitchWheel.setBounds (10, midiKeyboard.getY(), (int) k, midiKeyboard.getHeight());
    modulationWheel.setBounds (10 + (int) k + 10, midiKeyboard.getY(), (int) k, midiKeyboard.getHeight());

    // Set again after the key width changes, so the leftmost key stays note 36.
    midiKeyboard.setLowestVisibleKey (36);
    mpeKeyboard.setLowestVisibleKey (36);
}

void VekKeyboardComponent::paint (juce::Graphics& g)
{
    g.setColour (darkColour);
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);

    // A light frame, 2 pixels at the left and top and 3 at the right of the keyboard.
    const auto kb = midiKeyboard.getBounds().toFloat();
    g.setColour (GraphicHelper::atOpacity (lightColour, 0x99));
    // The height is not enlarged, so the frame stops 2 pixels above the keyboard's bottom edge,
    // inside the keyboard's bounds.
    g.fillRoundedRectangle (kb.getX() - 2.0f, kb.getY() - 2.0f, kb.getWidth() + 5.0f, kb.getHeight(), 4.0f);
}

void VekKeyboardComponent::timerCallback()
{
    // The state asked for, not the audio thread's: the button that asked for it is lit at once.
    const bool mpe = mpeProcessor.isMpeRequested();

    for (auto* wheel : { &modulationWheel, &pitchWheel })
    {
        // Repaints a wheel only when the mode changes, not on every poll.
        if (wheel->mpeActive != mpe)
        {
            wheel->mpeActive = mpe;
            wheel->repaint();
        }
    }

    // Outside MPE mode, any note held on the MPE keyboard is ended in both the instrument and the
    // keyboard state before that keyboard is hidden.
    if (! mpe)
        onScreenInstrument.releaseHeldNotes();
    mpeKeyboard.setVisible (mpe);
    midiKeyboard.setVisible (! mpe);

    if (mpe)
        showSoundingMpeNotes();

    // 30 Hz gives 33 ms under integer division in MPE mode, and 500 ms otherwise.
    const int periodMs = mpe ? 1000 / notePollHz : modePollMs;
    frameTimer.setPeriod (periodMs);
}

void VekKeyboardComponent::showSoundingMpeNotes()
{
    VekMpeKeyboardComponent::SoundingNotes notes;
    // Copies the processor's snapshot slot by slot, one slot per note number.
    for (int n = 0; n < (int) notes.size(); ++n)
        notes[(size_t) n] = mpeProcessor.soundingNotes.get (n);

    for (int i = onScreenInstrument.getNumPlayingNotes(); --i >= 0;)
    {
        const auto note = onScreenInstrument.getNote (i);
        // Notes that the on-screen instrument holds are cleared, since the MPE keyboard draws
        // those already; the bound check keeps initialNote inside the array.
        if (note.isValid() && note.initialNote < notes.size())
            notes[note.initialNote].sounding = false;
    }

    // A note that is not sounding is drawn nowhere; its other fields must not count as a change.
    for (auto& note : notes)
        if (! note.sounding)
            note = {};

    mpeKeyboard.setSoundingNotes (notes);
}

void VekKeyboardComponent::refreshColours()
{
    using MK = juce::MidiKeyboardComponent;
    using PK = juce::MPEKeyboardComponent;
    using KB = juce::KeyboardComponentBase;

    midiKeyboard.setColour (MK::whiteNoteColourId, juce::Colour (0xffb1b1b1));
    midiKeyboard.setColour (MK::blackNoteColourId, juce::Colour (0xff080808));
    midiKeyboard.setColour (MK::mouseOverKeyOverlayColourId, juce::Colour (0x10989898));
    midiKeyboard.setColour (MK::keyDownOverlayColourId, juce::Colour (0x40ffff98));
    // Brightened and then made fully transparent, so the scroll buttons never show.
    const auto invisibleButton = GraphicHelper::brighten (darkColour, 0.1f).withAlpha ((juce::uint8) 0);
    midiKeyboard.setColour (KB::upDownButtonBackgroundColourId, invisibleButton);
    midiKeyboard.setColour (KB::upDownButtonArrowColourId, invisibleButton);
    midiKeyboard.setColour (MK::textLabelColourId, juce::Colour (0xff454545));
    midiKeyboard.setColour (MK::shadowColourId, juce::Colour (0x88000000));

    // Both key colours share one body colour slightly darker than the strip, keeping darkColour's
    // alpha.
    const auto body = GraphicHelper::darken (darkColour, 0.1f).withAlpha (darkColour.getAlpha());
    mpeKeyboard.setColour (PK::whiteNoteColourId, body);
    mpeKeyboard.setColour (PK::blackNoteColourId, body);
    mpeKeyboard.setColour (KB::upDownButtonBackgroundColourId, darkColour.withAlpha ((juce::uint8) 0));
    mpeKeyboard.setColour (KB::upDownButtonArrowColourId, juce::Colour (0x00787878));
    mpeKeyboard.setColour (PK::textLabelColourId, lightColour);
    mpeKeyboard.setColour (PK::noteCircleFillColourId, GraphicHelper::atOpacity (lightColour, 0x99));
    mpeKeyboard.setColour (PK::noteCircleOutlineColourId, lightColour);
}
