#pragma once
#include <juce_audio_utils/juce_audio_utils.h>

#include "panels/MelatoninShadow.h"
#include "panels/VekFrameTimer.h"

// The on-screen MIDI keyboard. It plays into the processor's keyboard state, whose events the
// processor merges into each audio block like notes from the host, and shows the host's notes
// as pressed keys. Draws soft shadows at its top and ends and one under every black key.
// The keys that the state turns on or off are redrawn by the base class's poll of the state,
// which runs on the window's frames every pollPeriodMs, not on a timer of its own.
class VekMidiKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    static constexpr int pollPeriodMs = 50;

    explicit VekMidiKeyboardComponent (juce::MidiKeyboardState&);
    ~VekMidiKeyboardComponent() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    // The base class's poll: redraws the keys whose state changed since the last one.
    void pollKeyboardState();
    bool isBasePollTimerRunning() noexcept;

    // The black key's shadow, rendered on the first black-key paint after a resize.
    const juce::Image& getBlackKeyShadowImage() const noexcept { return blackKeyShadowImage; }

private:
    juce::Image blackKeyShadowImage;
    MelatoninShadow topShadow { melatonin::ShadowParameters { juce::Colour (0x66000000), 28, { 0, 8 }, 0 } };
    MelatoninShadow leftShadow { melatonin::ShadowParameters { juce::Colour (0x66000000), 17, { 0, 0 }, 0 } };
    MelatoninShadow rightShadow { melatonin::ShadowParameters { juce::Colour (0x66000000), 17, { 0, 0 }, 0 } };
    VekFrameTimer frameTimer { *this, pollPeriodMs, [this] { pollKeyboardState(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekMidiKeyboardComponent)
};
