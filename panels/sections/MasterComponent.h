#pragma once
#include <atomic>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekFrameTimer.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekComboBox.h"
#include "panels/controls/VekKnobComponent.h"
#include "panels/controls/VekTextButtonComponent.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;
class ParamHelper;

// The master section: chorus, portamento, the chord memory, octave, voices with round robin,
// fine tune and volume.
//
// The chord memory has no parameter: it lives in the engine's settings block, which this panel
// changes through its chord operations. While "REC" is on, every note-on that passes the
// processor's keyboard state is recorded - host notes on the audio thread, on-screen notes on
// the message thread - so the panel keeps the button's state in an atomic flag that the note
// handler reads, and each note claims its slot by a compare-and-swap on the settings block's
// atomic count, so a seventh note is never stored.
class MasterComponent : public juce::Component, public juce::MidiKeyboardState::Listener
{
public:
    MasterComponent (VekCore&, VekDisplay&);
    ~MasterComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Keyboard-state listener; any thread.
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    // Header and text colour from the theme; the knobs keep their own colours.
    void updateColours (juce::Colour header, juce::Colour text);

    // "ACTIVE" while a stored chord plays on every key, "-" otherwise.
    juce::String getChordStatus() const;
    bool isRecordArmed() const noexcept { return recordArmed.load (std::memory_order_acquire); }

    std::unique_ptr<VekKnobComponent> fineTune;
    std::unique_ptr<VekKnobComponent> octave;
    std::unique_ptr<VekKnobComponent> portamentoTime;
    std::unique_ptr<VekComboBox> portamentoMode;
    std::unique_ptr<VekKnobComponent> volume;
    std::unique_ptr<VekComboBox> voices;
    std::unique_ptr<VekTextButtonComponent> chorusOn;
    std::unique_ptr<VekTextButtonComponent> roundRobin;
    std::unique_ptr<VekTextButtonComponent> portamentoTimeMode;
    std::unique_ptr<VekTextButtonComponent> chordPlayMode;
    std::unique_ptr<VekKnobComponent> chorusRate;
    std::unique_ptr<VekTextButtonComponent> chordLock;
    std::unique_ptr<VekTextButtonComponent> chordRecord;
    std::unique_ptr<VekTextButtonComponent> chordReset;
    std::unique_ptr<VekComboBox> chordNumber;
    std::unique_ptr<VekTextButtonComponent> chordLoad;

    std::unique_ptr<VekSliderAttachment> fineTuneAttachment;
    std::unique_ptr<VekSliderAttachment> octaveAttachment;
    std::unique_ptr<VekSliderAttachment> portamentoTimeAttachment;
    std::unique_ptr<sections::ComboAttachment> portamentoModeAttachment;
    std::unique_ptr<VekSliderAttachment> volumeAttachment;
    std::unique_ptr<sections::ComboAttachment> voicesAttachment;
    std::unique_ptr<sections::ButtonAttachment> chorusOnAttachment;
    std::unique_ptr<sections::ButtonAttachment> roundRobinAttachment;
    std::unique_ptr<sections::ButtonAttachment> portamentoTimeModeAttachment;
    std::unique_ptr<sections::ButtonAttachment> chordPlayModeAttachment;
    std::unique_ptr<VekSliderAttachment> chorusRateAttachment;

    GraphicHelper graphicHelper;
    VekCore& core;
    juce::Colour headerColour = sections::initialHeaderColour;
    juce::Colour textColour = sections::initialTextColour;

private:
    void timerCallback();
    // The chord status the last polling tick saw.
    juce::String shownChordStatus;
    // The engine's settings block, or nullptr while the processor has no engine.
    ParamHelper* chordMemory() const noexcept;
    void drawOctaveLabels (juce::Graphics&);

    void onLockClicked();
    void onRecordClicked();
    void onResetClicked();
    void onLoadClicked();

    // Equal to the "REC" button's state; written by its click handler on the message thread,
    // read by handleNoteOn on whichever thread feeds the keyboard state.
    std::atomic<bool> recordArmed { false };

    VekFrameTimer frameTimer { *this, 500, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterComponent)
};
