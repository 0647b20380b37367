#include "panels/sections/VekMidiKeyboardComponent.h"

namespace
{
// The base class keeps its poll timer as a private base; a C-style cast is the one conversion
// that reaches a private base class, and the timer's public interface is all it is used for.
juce::Timer& basePollTimer (juce::MidiKeyboardComponent& keyboard) noexcept
{
    return *(juce::Timer*) &keyboard;
}
} // namespace

VekMidiKeyboardComponent::VekMidiKeyboardComponent (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::KeyboardComponentBase::horizontalKeyboard)
{
    setOpaque (true);
    setBlackNoteLengthProportion (0.6f);
    setBlackNoteWidthProportion (0.75f);
    setWantsKeyboardFocus (false);
    // Its own 20 Hz timer would wake the message thread for nothing while no note changes.
    basePollTimer (*this).stopTimer();
}

VekMidiKeyboardComponent::~VekMidiKeyboardComponent() = default;

void VekMidiKeyboardComponent::pollKeyboardState()
{
    basePollTimer (*this).timerCallback();
}

bool VekMidiKeyboardComponent::isBasePollTimerRunning() noexcept
{
    return basePollTimer (*this).isTimerRunning();
}

bool VekMidiKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    return juce::MidiKeyboardComponent::keyPressed (key);
}

bool VekMidiKeyboardComponent::keyStateChanged (bool isKeyDown)
{
    return juce::MidiKeyboardComponent::keyStateChanged (isKeyDown);
}

void VekMidiKeyboardComponent::focusLost (FocusChangeType cause)
{
    juce::MidiKeyboardComponent::focusLost (cause);
}

void VekMidiKeyboardComponent::resized()
{
    // Key sizes may change: the black key's shadow is rendered again on the next paint.
    blackKeyShadowImage = juce::Image();
    juce::MidiKeyboardComponent::resized();
}

void VekMidiKeyboardComponent::paint (juce::Graphics& g)
{
    juce::MidiKeyboardComponent::paint (g);

    const float w = (float) getWidth();
    const float h = (float) getHeight();

    // A band above the keys whose shadow, pushed down, darkens their upper part.
    juce::Path top;
    top.addRectangle (-20.0f, -30.0f, w + 40.0f, 40.0f);
    topShadow.render (g, top);

    juce::Path left;
    left.addRectangle (-6.0f, -6.0f, 12.0f, h + 12.0f);
    leftShadow.render (g, left);

    juce::Path right;
    right.addRectangle (w - 6.0f, -6.0f, 12.0f, h + 12.0f);
    rightShadow.render (g, right);
}

void VekMidiKeyboardComponent::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                              bool isDown, bool isOver, juce::Colour noteFillColour)
{
    const int w = getWidth();
    const int h = getHeight();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || w <= 0 || h <= 0 || area.getRight() <= 0.0f
        || area.getBottom() <= 0.0f || area.getX() >= (float) w || area.getY() >= (float) h)
        return;

    if (blackKeyShadowImage.isNull())
    {
        // One shadow for all black keys, blurred once per key size.
        const int iw = juce::jmax (0, (int) (area.getWidth() + 20.0f));
        const int ih = juce::jmax (0, (int) (area.getHeight() + 20.0f));
        if (iw > 0 && ih > 0)
        {
            blackKeyShadowImage = juce::Image (juce::Image::ARGB, iw, ih, true);
            juce::Graphics ig (blackKeyShadowImage);
            MelatoninShadow keyShadow { melatonin::ShadowParameters { juce::Colour (0x45000000), 6, { 4, 4 }, 0 } };
            juce::Path key;
            key.addRoundedRectangle (10.0f, 10.0f, area.getWidth(), area.getHeight(), 2.0f);
            keyShadow.render (ig, key);
        }
    }

    juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, noteFillColour);

    // Falls right and below, onto the white keys; a pressed key casts none.
    if (! isDown && blackKeyShadowImage.isValid())
        g.drawImageAt (blackKeyShadowImage, (int) area.getX() - 10, (int) area.getY() - 10);
}
