// The preset bar: the strip at the top of the front panel that shows the current program's name
// between two arrow buttons. A press on the strip opens the preset and options menu; the arrows
// step to the previous and the next preset file. The name follows the processor through a 40 ms
// poll on the window's frames, so a program change by any road (browser, menu, host, MIDI)
// shows at once.
//
// In the editor the arrows act through the non-host parameters "presetdown" and "presetup"
// (the main view binds them with button attachments and the engine carries out the step). A bar
// used without those attachments steps by itself through buttonClicked.
#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/VekFrameTimer.h"

class IVekPresetPopupMenu;
class IVekLookAndFeel;
class IVekProcessorInterface;
class VekArrowButtonComponent;

class PresetComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int pollPeriodMs = 40;

    PresetComponent (IVekPresetPopupMenu& menu, IVekLookAndFeel& lookAndFeel, IVekProcessorInterface& processor);
    ~PresetComponent() override;

    // Delivers a menu result to the bar's menu; a bar destroyed while the menu was open (null)
    // drops it.
    static void optionsMenuStaticCallback (int result, PresetComponent* bar);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback();
    void buttonClicked (juce::Button*) override;

    const juce::String& getProgramName() const noexcept { return programName; }

    std::unique_ptr<VekArrowButtonComponent> previousButton;
    std::unique_ptr<VekArrowButtonComponent> nextButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> presetDownAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> presetUpAttachment;

private:
    IVekPresetPopupMenu& menu;
    IVekLookAndFeel& lookAndFeel;
    IVekProcessorInterface& processor;
    juce::String programName { "Default" };

public:
    // Passed to the preset stepping: sub-folders' presets are part of the sequence.
    bool searchSubfolders = true;

private:
    VekFrameTimer frameTimer { *this, pollPeriodMs, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponent)
};
