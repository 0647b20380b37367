// The keyboard strip: layout, the MPE switch, notes from both keyboards reaching the
// processor's keyboard state (and so the audio thread), and the wheels' bindings.
#include <gtest/gtest.h>

#include "../PanelTestSupport.h"
#include "core/VekConstants.h"
#include "core/VekMpeProcessor.h"
#include "panels/sections/VekKeyboardComponent.h"
#include "support/RepaintCounter.h"
#include "SectionTestSupport.h"

namespace
{
class KeyboardStrip : public sectiontest::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        strip = std::make_unique<VekKeyboardComponent> (core->getKeyboardState(), core->getOnScreenMidi(), mpe(),
                                                        *core->getParams().nonHostTree, *display);
        strip->modulationWheel.setVisible (true);
        strip->setBounds (20, 780, 1330, 150);
    }

    void TearDown() override
    {
        strip.reset();
        CoreFixture::TearDown();
    }

    VekMpeProcessor& mpe() { return *core->mpeProcessor; }

    // Asks for MPE on or off and, as the next audio block does, carries the switch out.
    void switchMpe (bool on)
    {
        if (on)
            mpe().setZone (2);
        else
            mpe().enableLegacyMode();
        mpe().applyPendingChanges();
        strip->timerCallback();
    }

    // What the processor merges into the next audio block: the keys pressed on screen and
    // their expression, in the order they were played, at the block's last sample.
    juce::MidiBuffer nextBlock()
    {
        // Keys pressed on screen reach the on-screen MIDI ring through the processor's keyboard
        // bridge; block processing moves the ring into the block.
        juce::MidiBuffer block;
        core->getOnScreenMidi().addTo (block, 511);
        return block;
    }

    // Centre of a white key of the keyboard, in the strip's coordinates, low in the key where no
    // black key covers it.
    juce::Point<float> whiteKeyPoint (juce::KeyboardComponentBase& kb, int note)
    {
        const auto r = kb.getRectangleForKey (note);
        return kb.getPosition().toFloat() + juce::Point<float> (r.getCentreX(), r.getBottom() - 10.0f);
    }

    std::unique_ptr<VekKeyboardComponent> strip;
};
} // namespace

TEST_F (KeyboardStrip, LayoutOfA1330PixelStrip)
{
    EXPECT_NEAR (VekKeyboardComponent::whiteKeyWidthFor (1330), 36.94f, 0.01f);
    EXPECT_EQ (strip->midiKeyboard.getBounds(), juce::Rectangle<int> (103, 2, 1219, 148));
    EXPECT_EQ (strip->mpeKeyboard.getBounds(), juce::Rectangle<int> (103, 2, 1219, 148));
    EXPECT_EQ (strip->pitchWheel.getBounds(), juce::Rectangle<int> (10, 2, 36, 148));
    EXPECT_EQ (strip->modulationWheel.getBounds(), juce::Rectangle<int> (56, 2, 36, 148));
    EXPECT_NEAR (strip->midiKeyboard.getKeyWidth(), 36.94f, 0.01f);
    EXPECT_EQ (strip->midiKeyboard.getLowestVisibleKey(), 36);
    EXPECT_EQ (strip->mpeKeyboard.getLowestVisibleKey(), 36);

    strip->modulationWheel.setVisible (false);
    strip->resized();
    EXPECT_EQ (strip->midiKeyboard.getX(), 56);
}

TEST_F (KeyboardStrip, ChildrenSettingsAndColours)
{
    ASSERT_EQ (strip->getNumChildComponents(), 4);
    EXPECT_EQ (strip->getChildComponent (0), &strip->midiKeyboard);
    EXPECT_EQ (strip->getChildComponent (1), &strip->mpeKeyboard);
    EXPECT_EQ (strip->getChildComponent (2), &strip->pitchWheel);
    EXPECT_EQ (strip->getChildComponent (3), &strip->modulationWheel);
    EXPECT_TRUE (strip->pitchWheel.springBack);
    EXPECT_FALSE (strip->modulationWheel.springBack);

    // Typing never plays: neither keyboard takes the keyboard focus, even when clicked.
    for (juce::Component* k : { (juce::Component*) &strip->midiKeyboard, (juce::Component*) &strip->mpeKeyboard })
    {
        EXPECT_FALSE (k->getWantsKeyboardFocus());
        EXPECT_FALSE (k->getMouseClickGrabsKeyboardFocus());
    }
    EXPECT_EQ (strip->midiKeyboard.getOctaveForMiddleC(), 4);

    strip->darkColour = juce::Colour (0xff202022);
    strip->lightColour = juce::Colour (0xff888888);
    strip->refreshColours();
    EXPECT_EQ (strip->midiKeyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xffb1b1b1));
    EXPECT_EQ (strip->midiKeyboard.findColour (juce::KeyboardComponentBase::upDownButtonArrowColourId).getAlpha(), 0);
    // 0x20 / 1.1 = 29 (0x1d), 0x22 / 1.1 = 30 (0x1e).
    EXPECT_EQ (strip->mpeKeyboard.findColour (juce::MPEKeyboardComponent::whiteNoteColourId), juce::Colour (0xff1d1d1e));
    EXPECT_EQ (strip->mpeKeyboard.findColour (juce::MPEKeyboardComponent::noteCircleFillColourId), juce::Colour (0x99888888));
    EXPECT_EQ (strip->mpeKeyboard.findColour (juce::MPEKeyboardComponent::textLabelColourId), juce::Colour (0xff888888));
}

TEST_F (KeyboardStrip, MpeModeSwitchesKeyboardAndWheels)
{
    strip->timerCallback();
    EXPECT_TRUE (strip->midiKeyboard.isVisible());
    EXPECT_FALSE (strip->mpeKeyboard.isVisible());
    EXPECT_FALSE (strip->pitchWheel.mpeActive);

    switchMpe (true);
    EXPECT_FALSE (strip->midiKeyboard.isVisible());
    EXPECT_TRUE (strip->mpeKeyboard.isVisible());
    EXPECT_TRUE (strip->pitchWheel.mpeActive);
    EXPECT_TRUE (strip->modulationWheel.mpeActive);

    switchMpe (false);
    EXPECT_TRUE (strip->midiKeyboard.isVisible());
    EXPECT_FALSE (strip->mpeKeyboard.isVisible());
    EXPECT_FALSE (strip->pitchWheel.mpeActive);
}

TEST_F (KeyboardStrip, MidiKeyboardPlaysIntoTheKeyboardState)
{
    strip->timerCallback();
    paneltest::Mouse mouse (*strip);
    const auto p = whiteKeyPoint (strip->midiKeyboard, 60);

    mouse.down (p);
    EXPECT_TRUE (core->getKeyboardState().isNoteOn (1, 60));
    auto block = nextBlock();
    int noteOns = 0;
    for (const auto meta : block)
        if (meta.getMessage().isNoteOn() && meta.getMessage().getNoteNumber() == 60 && meta.getMessage().getChannel() == 1)
            ++noteOns;
    EXPECT_EQ (noteOns, 1);

    mouse.up (p);
    EXPECT_FALSE (core->getKeyboardState().isNoteOnForChannels (0xffff, 60));
}

TEST_F (KeyboardStrip, MpeKeyboardSendsNotesThroughTheAudioThreadNotToTheProcessorsInstrument)
{
    switchMpe (true);
    paneltest::Mouse mouse (*strip);
    const auto p = whiteKeyPoint (strip->mpeKeyboard, 64);

    mouse.down (p);
    // The processor's instrument is untouched on the message thread ...
    EXPECT_EQ (mpe().instrument.getNumPlayingNotes(), 0);
    // ... the note waits in the keyboard state on a member channel of the lower zone ...
    auto block = nextBlock();
    int channel = 0;
    for (const auto meta : block)
        if (meta.getMessage().isNoteOn() && meta.getMessage().getNoteNumber() == 64)
            channel = meta.getMessage().getChannel();
    EXPECT_GE (channel, 2);
    EXPECT_LE (channel, 16);

    // ... and the processor's instrument starts it when the block is dispatched.
    for (const auto meta : block)
        mpe().instrument.processNextMidiEvent (meta.getMessage());
    ASSERT_EQ (mpe().instrument.getNumPlayingNotes(), 1);
    EXPECT_EQ (mpe().instrument.getNote (0).initialNote, 64);

    mouse.up (p);
    for (const auto meta : nextBlock())
        mpe().instrument.processNextMidiEvent (meta.getMessage());
    EXPECT_EQ (mpe().instrument.getNumPlayingNotes(), 0);
}

TEST_F (KeyboardStrip, MpeKeyboardGesturesBendPressAndShapeTheNoteInTheProcessor)
{
    switchMpe (true);
    paneltest::Mouse mouse (*strip);
    const auto p = whiteKeyPoint (strip->mpeKeyboard, 64);
    const int markersBefore = strip->mpeKeyboard.getNumChildComponents();

    mouse.down (p);
    for (const auto meta : nextBlock())
        mpe().instrument.processNextMidiEvent (meta.getMessage());
    ASSERT_EQ (mpe().instrument.getNumPlayingNotes(), 1);
    const auto start = mpe().instrument.getNote (0);
    EXPECT_EQ (start.pitchbend.as14BitInt(), juce::MPEValue::centreValue().as14BitInt());

    // Sideways bends the note (about two keys up), upwards changes its timbre. The keyboard
    // follows a note only once its 30 Hz timer has placed the note's marker, as a player's
    // finger is still on the key when it moves.
    ASSERT_TRUE (paneltest::runUntil ([&] { return strip->mpeKeyboard.getNumChildComponents() > markersBefore; }));
    const float keyWidth = strip->mpeKeyboard.getKeyWidth();
    mouse.drag (p + juce::Point<float> (2.0f * keyWidth, -40.0f));
    for (const auto meta : nextBlock())
        mpe().instrument.processNextMidiEvent (meta.getMessage());
    ASSERT_EQ (mpe().instrument.getNumPlayingNotes(), 1);
    const auto moved = mpe().instrument.getNote (0);
    EXPECT_EQ (moved.midiChannel, start.midiChannel);
    EXPECT_GT (moved.pitchbend.as14BitInt(), start.pitchbend.as14BitInt() + 100);
    EXPECT_NE (moved.timbre.as7BitInt(), start.timbre.as7BitInt());

    mouse.up (p);
    for (const auto meta : nextBlock())
        mpe().instrument.processNextMidiEvent (meta.getMessage());
    EXPECT_EQ (mpe().instrument.getNumPlayingNotes(), 0);
}

TEST (VekOnScreenMidi, KeepsOrderDropsWhenFullAndTakesOnlyShortMessages)
{
    VekOnScreenMidi ring;
    EXPECT_FALSE (ring.post (juce::MidiMessage::createSysExMessage ("\x41\x10", 2)));
    for (int i = 0; i < VekOnScreenMidi::capacity; ++i)
        ASSERT_TRUE (ring.post (juce::MidiMessage::controllerEvent (2, 74, i % 128))) << i;
    EXPECT_FALSE (ring.post (juce::MidiMessage::pitchWheel (2, 0)));

    juce::MidiBuffer block;
    ring.addTo (block, 7);
    int count = 0;
    for (const auto meta : block)
    {
        EXPECT_EQ (meta.samplePosition, 7);
        EXPECT_EQ (meta.getMessage().getControllerValue(), count % 128);
        ++count;
    }
    EXPECT_EQ (count, VekOnScreenMidi::capacity);

    juce::MidiBuffer empty;
    ring.addTo (empty, 0);
    EXPECT_TRUE (empty.isEmpty());
    EXPECT_TRUE (ring.post (juce::MidiMessage::channelPressureChange (3, 90)));
}

TEST_F (KeyboardStrip, SwitchingMpeOffReleasesHeldOnScreenNotes)
{
    switchMpe (true);
    auto& onScreen = strip->getOnScreenInstrument();
    onScreen.noteOn (2, 67, juce::MPEValue::fromUnsignedFloat (0.7f));
    EXPECT_TRUE (core->getKeyboardState().isNoteOn (2, 67));
    switchMpe (false);
    EXPECT_FALSE (core->getKeyboardState().isNoteOn (2, 67));
    EXPECT_EQ (onScreen.getNumPlayingNotes(), 0);
}

TEST_F (KeyboardStrip, WheelsDriveTheirNonHostParameters)
{
    auto* pitch = core->getParams().nonHostTree->getParameter (vek::paramPitchWheel);
    auto* mod = core->getParams().nonHostTree->getParameter (vek::paramModulationWheel);
    strip->modulationWheel.setValue (strip->modulationWheel.getMaximum(), juce::sendNotificationSync);
    EXPECT_NEAR (mod->getValue(), 1.0f, 1.0e-4f);
    pitch->setValueNotifyingHost (0.0f);
    EXPECT_NEAR (strip->pitchWheel.getValue(), strip->pitchWheel.getMinimum(), 1.0e-4);
}

TEST (VekMpeKeyboardComponent, OnlyCKeysCarryANameAndItsHeightIsCapped)
{
    EXPECT_EQ (VekMpeKeyboardComponent::getKeyLabel (36), "C2");
    EXPECT_EQ (VekMpeKeyboardComponent::getKeyLabel (60), "C4");
    EXPECT_EQ (VekMpeKeyboardComponent::getKeyLabel (62), "");
    EXPECT_EQ (VekMpeKeyboardComponent::getLabelPointHeight (36.94f), 12.0f);
    EXPECT_NEAR (VekMpeKeyboardComponent::getLabelPointHeight (10.0f), 9.0f, 1.0e-5f);
}

TEST_F (KeyboardStrip, BlackKeyShadowIsRenderedOncePerKeySize)
{
    strip->timerCallback();
    (void) paneltest::render (*strip);
    const auto first = strip->midiKeyboard.getBlackKeyShadowImage();
    ASSERT_TRUE (first.isValid());
    (void) paneltest::render (*strip);
    EXPECT_EQ (strip->midiKeyboard.getBlackKeyShadowImage().getPixelData(), first.getPixelData());

    strip->setBounds (20, 780, 1000, 120);
    (void) paneltest::render (*strip);
    const auto resized = strip->midiKeyboard.getBlackKeyShadowImage();
    ASSERT_TRUE (resized.isValid());
    EXPECT_NE (resized.getPixelData(), first.getPixelData());
    EXPECT_NE (resized.getHeight(), first.getHeight());
}

TEST_F (KeyboardStrip, AKeyClickedOnScreenSoundsInTheNextBlocks)
{
    strip->timerCallback();
    core->setPlayConfigDetails (0, 2, 44100.0, 512);
    core->prepareToPlay (44100.0, 512);
    auto render = [this] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int block = 0; block < 20; ++block)
        {
            buffer.clear();
            midi.clear();
            core->processBlock (buffer, midi);
            peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 512));
        }
        return peak;
    };
    ASSERT_EQ (render(), 0.0f);

    paneltest::Mouse mouse (*strip);
    mouse.down (whiteKeyPoint (strip->midiKeyboard, 60));
    EXPECT_GT (render(), 1.0e-3f);
    mouse.up (whiteKeyPoint (strip->midiKeyboard, 60));
    core->releaseResources();
}

TEST_F (KeyboardStrip, OnScreenExpressionReachesTheProcessorsInstrumentInTheNextBlock)
{
    core->setPlayConfigDetails (0, 2, 44100.0, 512);
    core->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // MPE on: the processor switches at its next block.
    core->getParams().getParameter (vek::paramMpeEnabled)->setValueNotifyingHost (1.0f);
    core->processBlock (buffer, midi);
    auto& instrument = core->mpeProcessor->instrument;
    ASSERT_FALSE (instrument.isLegacyModeEnabled());

    midi.addEvent (juce::MidiMessage::noteOn (2, 60, 0.8f), 0);
    core->processBlock (buffer, midi);
    ASSERT_EQ (instrument.getNumPlayingNotes(), 1);

    ASSERT_TRUE (core->getOnScreenMidi().post (juce::MidiMessage::pitchWheel (2, 12000)));
    ASSERT_TRUE (core->getOnScreenMidi().post (juce::MidiMessage::channelPressureChange (2, 100)));
    midi.clear();
    core->processBlock (buffer, midi);
    EXPECT_EQ (instrument.getNote (0).pitchbend.as14BitInt(), 12000);
    EXPECT_EQ (instrument.getNote (0).pressure.as7BitInt(), 100);
    core->releaseResources();
}

TEST_F (KeyboardStrip, KeyboardFollowsTheRequestedMpeStateBeforeTheAudioCarriesItOut)
{
    // The host is not processing: the switch waits for a block that does not come, while the
    // "MPE" button already shows the parameter. The keyboard follows what was asked for.
    auto* parameter = core->getParams().getParameter (vek::paramMpeEnabled);
    parameter->setValueNotifyingHost (1.0f);
    strip->timerCallback();
    EXPECT_FALSE (mpe().isMpeOn());
    EXPECT_TRUE (strip->mpeKeyboard.isVisible());
    EXPECT_FALSE (strip->midiKeyboard.isVisible());
    EXPECT_TRUE (strip->pitchWheel.mpeActive);
    EXPECT_EQ (strip->getPollPeriodMs(), 1000 / VekKeyboardComponent::notePollHz);

    parameter->setValueNotifyingHost (0.0f);
    strip->timerCallback();
    EXPECT_TRUE (strip->midiKeyboard.isVisible());
    EXPECT_FALSE (strip->mpeKeyboard.isVisible());
    EXPECT_FALSE (strip->pitchWheel.mpeActive);
    EXPECT_EQ (strip->getPollPeriodMs(), VekKeyboardComponent::modePollMs);
}

TEST_F (KeyboardStrip, NotesFromTheHostAreMarkedOnTheMpeKeyboard)
{
    core->setPlayConfigDetails (0, 2, 44100.0, 512);
    core->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    auto process = [&] (std::initializer_list<juce::MidiMessage> messages) {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        core->processBlock (buffer, midi);
        strip->timerCallback(); // the editor's next poll
    };
    core->getParams().getParameter (vek::paramMpeEnabled)->setValueNotifyingHost (1.0f);
    process ({});
    ASSERT_TRUE (mpe().isMpeOn());

    auto& kb = strip->mpeKeyboard;
    auto pixelAt = [&] (juce::Point<float> inKeyboard) {
        const auto image = paneltest::render (*strip);
        return image.getPixelAt (kb.getX() + juce::roundToInt (inKeyboard.x), kb.getY() + juce::roundToInt (inKeyboard.y));
    };
    const VekMpeKeyboardComponent::SoundingNotes none {};
    EXPECT_EQ (kb.getSoundingNotes(), none);

    // A note on member channel 3, timbre half way: its marker sits on the key, half way up.
    process ({ juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), juce::MidiMessage::controllerEvent (3, 74, 64) });
    const auto note = kb.getSoundingNotes()[60];
    ASSERT_TRUE (note.sounding);
    EXPECT_EQ (note.channel, 3);
    const auto centre = kb.getMarkerCentre (60, note);
    EXPECT_NEAR (centre.x, kb.getRectangleForKey (60).getCentreX(), 0.5f);
    EXPECT_NEAR (centre.y, kb.getWhiteNoteLength() * (1.0f - 64.0f / 127.0f), 0.5f);
    const auto marked = pixelAt (centre);

    // Bent up two semitones (per-note range 48): the marker moves to the key two up.
    process ({ juce::MidiMessage::pitchWheel (3, 8192 + juce::roundToInt (2.0 / 48.0 * 8192.0)) });
    const auto bent = kb.getMarkerCentre (60, kb.getSoundingNotes()[60]);
    EXPECT_NEAR (bent.x, kb.getRectangleForKey (62).getCentreX(), 1.0f);
    EXPECT_EQ (pixelAt (bent), marked);

    // Released: gone from the keyboard, which shows its bare key again.
    process ({ juce::MidiMessage::noteOff (3, 60) });
    EXPECT_EQ (kb.getSoundingNotes(), none);
    const auto bare = pixelAt (centre);
    EXPECT_GT (std::abs ((int) marked.getRed() - (int) bare.getRed()), 0x20);

    // A note played with the mouse carries JUCE's own marker; it is not marked a second time.
    paneltest::Mouse mouse (*strip);
    const auto p = whiteKeyPoint (kb, 64);
    mouse.down (p);
    process ({});
    ASSERT_EQ (mpe().instrument.getNumPlayingNotes(), 1);
    EXPECT_TRUE (mpe().soundingNotes.get (64).sounding);
    EXPECT_FALSE (kb.getSoundingNotes()[64].sounding);
    mouse.up (p);
    process ({});
    core->releaseResources();
}

TEST_F (KeyboardStrip, MidiKeyboardRedrawsChangedKeysOnItsPollAndHasNoTimerOfItsOwn)
{
    auto& keyboard = strip->midiKeyboard;
    EXPECT_FALSE (keyboard.isBasePollTimerRunning());

    auto& counter = vektest::RepaintCounter::installOn (keyboard);
    keyboard.pollKeyboardState();
    EXPECT_EQ (counter.requests, 0); // nothing changed: nothing redrawn

    // A host note reaches the state (as the keyboard bridge hands it over): its key is redrawn
    // at the next poll, once, and again when it ends.
    core->getKeyboardState().noteOn (1, 60, 0.8f);
    keyboard.pollKeyboardState();
    EXPECT_GT (counter.requests, 0);
    const int afterOn = counter.requests;
    keyboard.pollKeyboardState();
    EXPECT_EQ (counter.requests, afterOn);
    core->getKeyboardState().noteOff (1, 60, 0.0f);
    keyboard.pollKeyboardState();
    EXPECT_GT (counter.requests, afterOn);
}
