#pragma once
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "panels/VekFrameTimer.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekModulationSlider.h"
#include "panels/sections/OnScreenMpeInstrument.h"
#include "panels/sections/VekMidiKeyboardComponent.h"
#include "panels/sections/VekMpeKeyboardComponent.h"

class VekDisplay;
class VekMpeProcessor;

// The strip at the bottom of the front panel: pitch and modulation wheels at the left and the
// on-screen keyboard beside them. The MIDI keyboard shows while MPE is off, the MPE keyboard
// while it is on, as last asked for: the switch itself waits for the next audio block, which
// may be long in coming while the host is not processing. A timer follows the mode (every
// 500 ms) and turns both wheels into outlines in MPE mode; while the MPE keyboard shows, it
// runs at 30 Hz and marks the notes sounding in the processor (from the host or a controller)
// from the processor's lock-free snapshot.
//
// Both keyboards reach the engine through the processor's keyboard state, which the audio
// thread merges into each block: the MIDI keyboard plays into it directly, the MPE keyboard
// through an on-screen instrument that sends each note on its MPE member channel.
class VekKeyboardComponent : public juce::Component
{
public:
    static constexpr int modePollMs = 500;
    static constexpr int notePollHz = 30;

    VekKeyboardComponent (juce::MidiKeyboardState& keyboardState, VekOnScreenMidi& onScreenMidi,
                          VekMpeProcessor& mpeProcessor, juce::AudioProcessorValueTreeState& nonHostTree,
                          VekDisplay& display);
    ~VekKeyboardComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // The poll: follows the mode and, in MPE mode, shows the sounding notes.
    void timerCallback();
    // How often the poll runs now: modePollMs, or 1000 / notePollHz while the MPE keyboard shows.
    int getPollPeriodMs() const noexcept { return frameTimer.getPeriod(); }

    // Applies lightColour and darkColour to both keyboards' colours.
    void refreshColours();

    // The white key width the layout gives a strip of this width: a whole number of keys of
    // about 36 pixels spans it.
    static float whiteKeyWidthFor (int stripWidth);

private:
    // Hands the processor's sounding MPE notes to the MPE keyboard, except those that the
    // keyboard plays itself and marks already.
    void showSoundingMpeNotes();

    VekMpeProcessor& mpeProcessor;

    // Declared before the keyboards: the MPE keyboard listens to it.
    OnScreenMpeInstrument onScreenInstrument;

public:
    VekMidiKeyboardComponent midiKeyboard;
    VekMpeKeyboardComponent mpeKeyboard;
    VekModulationSlider modulationWheel;
    VekModulationSlider pitchWheel;
    std::unique_ptr<VekSliderAttachment> modulationWheelAttachment;
    std::unique_ptr<VekSliderAttachment> pitchWheelAttachment;

    juce::Colour lightColour { 0xff777777 };
    juce::Colour darkColour { 0xff1c1c1e };

    OnScreenMpeInstrument& getOnScreenInstrument() noexcept { return onScreenInstrument; }

private:
    VekFrameTimer frameTimer { *this, modePollMs, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekKeyboardComponent)
};
