/*
 * Builds the master panel and drives its chord memory. The constructor binds the parameter-backed
 * controls to the host tree. The LOCK, REC, RESET, chord-number and LD controls have no attachment
 * and call into the engine's ParamHelper through chordMemory(), which can be null and is checked
 * at each use. The REC handler sets recordArmed, which handleNoteOn reads on whichever thread
 * feeds the keyboard state. A polling timer repaints only when the displayed chord status changes.
 */
#include "panels/sections/MasterComponent.h"

#include <cmath>

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"
#include "panels/VekLookAndFeelBase.h"

namespace
{
// Chord buttons have no attachment, so this only creates the button, sets its component ID and
// adds it to the panel. The returned unique_ptr owns the button, and the panel holds it just as a
// child.
std::unique_ptr<VekTextButtonComponent> makeChordButton (juce::Component& panel, const juce::String& text, bool momentary,
                                                         const char* componentId)
{
    auto button = std::make_unique<VekTextButtonComponent> (text, momentary);
    button->setComponentID (componentId);
    panel.addAndMakeVisible (*button);
    return button;
}
} // namespace

MasterComponent::MasterComponent (VekCore& processor, VekDisplay& display)
    : core (processor)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, fineTune, fineTuneAttachment, tree, vek::paramFineTune, display);
    sections::addSlider (*this, octave, octaveAttachment, tree, vek::paramOctave, display);
    sections::addSlider (*this, portamentoTime, portamentoTimeAttachment, tree, vek::paramPortamentoTime, display);
    sections::addCombo (*this, portamentoMode, portamentoModeAttachment, tree, vek::paramPortamentoMode, { "OFF", "ON", "ALL" });
    sections::addSlider (*this, volume, volumeAttachment, tree, vek::paramVolume, display);

    juce::StringArray voiceItems;
    for (int i = 1; i <= 12; ++i)
        voiceItems.add (juce::String (i));
    sections::addCombo (*this, voices, voicesAttachment, tree, vek::paramNumberOfVoices, voiceItems);

    sections::addToggle (*this, chorusOn, chorusOnAttachment, tree, vek::paramDcoChorusSwitch, "ON");
    sections::addToggle (*this, roundRobin, roundRobinAttachment, tree, vek::paramRoundRobinMode, "RR");
    sections::addToggle (*this, portamentoTimeMode, portamentoTimeModeAttachment, tree, vek::paramPortamentoTimeMode, "T");
    sections::addToggle (*this, chordPlayMode, chordPlayModeAttachment, tree, vek::paramPortamentoChordOriginalMode, "MONO");
    sections::addSlider (*this, chorusRate, chorusRateAttachment, tree, vek::paramChorusRate, display);

    // The chord memory's controls act on the engine's settings block directly.
    chordLock = makeChordButton (*this, "LOCK", false, "chordLock");
    // The lock button copies the engine's lock at build time. With no engine, it keeps its default
    // state.
    if (auto* memory = chordMemory())
        chordLock->setToggleState (memory->chordLock, juce::dontSendNotification);
    chordLock->onClick = [this] { onLockClicked(); };

    // REC starts off whatever the engine holds: recording resumes only by a new click.
    chordRecord = makeChordButton (*this, "REC", false, "chordRecord");
    chordRecord->onTextColour = juce::Colour (0xffff7878);
    chordRecord->onClick = [this] { onRecordClicked(); };

    chordReset = makeChordButton (*this, "RESET", true, "chordReset");
    chordReset->onClick = [this] { onResetClicked(); };

    // Item IDs run from 1 to 16. ID 1 shows "-" and IDs 2 to 16 show their own number.
    // onLoadClicked turns the selected ID into a stored-chord index by subtracting one.
    chordNumber = std::make_unique<VekComboBox>();
    chordNumber->setComponentID ("chordNumber");
    chordNumber->addItem ("-", 1);
    for (int i = 2; i <= 16; ++i)
        chordNumber->addItem (juce::String (i), i);
    chordNumber->setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (*chordNumber);

    chordLoad = makeChordButton (*this, "LD", true, "chordLoad");
    chordLoad->onClick = [this] { onLoadClicked(); };

    // Registered last, after everything the note handler touches is set up, because notes can
    // arrive from the audio thread as soon as this returns.
    core.getKeyboardState().addListener (this);
}

MasterComponent::~MasterComponent()
{
    // After removeListener returns the keyboard state calls this panel no more, from any thread.
    core.getKeyboardState().removeListener (this);
}

// Returns null whenever the core has no synth engine, so every caller checks the result before
// use.
ParamHelper* MasterComponent::chordMemory() const noexcept
{
    return core.synthEngine != nullptr ? core.synthEngine->getParamHelper() : nullptr;
}

// Copies the button state into the engine. With no engine, the click changes only the button.
void MasterComponent::onLockClicked()
{
    if (auto* memory = chordMemory())
        memory->chordLock = chordLock->getToggleState();
}

void MasterComponent::onRecordClicked()
{
    auto* memory = chordMemory();
    if (chordRecord->getToggleState())
    {
        // Empty the chord before arming, so no note recorded in between is thrown away.
        if (memory != nullptr)
            memory->startChordRecording();
        recordArmed.store (true, std::memory_order_release);
    }
    else
    {
        // Disarming happens before stopping, the reverse of the arm order, so handleNoteOn stops
        // claiming slots before the engine leaves recording.
        recordArmed.store (false, std::memory_order_release);
        if (memory != nullptr)
            memory->stopChordRecording();
    }
    repaint();
}

void MasterComponent::onResetClicked()
{
    // Momentary: act on the press only.
    if (chordReset->getToggleState())
        if (auto* memory = chordMemory())
            memory->resetChord();
    repaint();
}

void MasterComponent::onLoadClicked()
{
    if (chordLoad->getToggleState())
    {
        // The index is the item ID minus one. "-" (ID 1) gives 0, "5" gives 4 and "16" gives 15.
        // An index outside 0 to storedChordCount - 1 loads nothing.
        const int index = chordNumber->getSelectedId() - 1;
        if (auto* memory = chordMemory(); memory != nullptr && index >= 0 && index < ParamHelper::storedChordCount)
            memory->loadStoredChord (index);
    }
    repaint();
}

void MasterComponent::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    // Ignores every note while REC is off, and any note number outside MIDI's 0 to 127 range.
    if (! recordArmed.load (std::memory_order_acquire) || midiNoteNumber < 0 || midiNoteNumber > 127)
        return;
    auto* memory = chordMemory();
    if (memory == nullptr)
        return;

    // Recording follows the REC button, not the engine's recording flag: RESET clears that flag
    // but leaves REC on, and the notes played next are recorded from the first slot and heard
    // as a chord at once. The slot is claimed by raising the count with a compare-and-swap, so
    // host notes (audio thread) and on-screen keys (message thread) arriving together take
    // different slots, and none is taken past the sixth.
    int slot = memory->chordRecordCount.load();
    // A failed exchange reloads slot with the current count, which is then checked again. A
    // spurious failure of the weak form simply retries. For example, a count of 5 claims slot 5
    // and leaves 6. Once the count equals chordSize, every further note returns without storing.
    do
    {
        if (slot < 0 || slot >= ParamHelper::chordSize)
            return;
    } while (! memory->chordRecordCount.compare_exchange_weak (slot, slot + 1));
    // Once the count has moved past this slot it belongs to this caller alone, so this plain write
    // cannot collide with another note.
    memory->chordNotes[slot] = midiNoteNumber;
}

juce::String MasterComponent::getChordStatus() const
{
    auto* memory = chordMemory();
    // The status is active only with an engine present, recording finished and a note in the first
    // slot. With chordNotes[0] = 60 and recording off, the result is "ACTIVE". A first slot below
    // 0, or recording still in progress, gives "-".
    const bool active = memory != nullptr && ! memory->chordRecording && memory->chordNotes[0] >= 0;
    return active ? "ACTIVE" : "-";
}

void MasterComponent::timerCallback()
{
    // Host notes, presets and system exclusive change the chord memory behind the panel's back;
    // only a change of the status it shows is worth a repaint.
    auto status = getChordStatus();
    // Driven by frameTimer at its 500 interval. shownChordStatus starts empty, and both possible
    // statuses are non-empty, so the first tick always repaints.
    if (status != shownChordStatus)
    {
        shownChordStatus = std::move (status);
        repaint();
    }
}

void MasterComponent::updateColours (juce::Colour header, juce::Colour text)
{
    headerColour = header;
    textColour = text;
    repaint();
}

void MasterComponent::resized()
{
    // chorusOn anchors the layout: its 72-pixel width sizes every square knob, and rows sit 26
    // pixels apart. Traced through, columns start at x 18 (chorus), 116 (portamento), 214 (chord),
    // 314 (octave and fine tune) and 412 (voices and volume), with the lower knobs at y 140.
    chorusOn->setBounds (18, 88, 72, 26);
    chorusRate->setBounds (chorusOn->getX(), chorusOn->getBottom() + 26, chorusOn->getWidth(), chorusOn->getWidth());
    portamentoMode->setBounds (chorusOn->getRight() + 26, 88, 46, 26);
    portamentoTimeMode->setBounds (portamentoMode->getRight(), 88, chorusOn->getWidth() - 46, 26);
    portamentoTime->setBounds (portamentoMode->getX(), portamentoMode->getBottom() + 26, chorusRate->getWidth(),
                               chorusRate->getWidth());
    chordPlayMode->setBounds (portamentoTime->getRight() + 26, chorusOn->getY(), chorusOn->getWidth(), 26);
    chordRecord->setBounds (chordPlayMode->getX(), chordPlayMode->getBottom(), chordPlayMode->getWidth(),
                            chordPlayMode->getHeight());
    chordReset->setBounds (chordPlayMode->getX(), chordRecord->getBottom(), chorusRate->getWidth(), 26);
    chordLock->setBounds (chordPlayMode->getX(), chordReset->getBottom(), chorusRate->getWidth(), 26);
    chordNumber->setBounds (chordPlayMode->getX(), chordLock->getBottom(), 40, 26);
    // The chord number and LD share one column, with 40 pixels for the combo and the remaining 32
    // for the button.
    chordLoad->setBounds (chordNumber->getRight(), chordNumber->getY(), chorusRate->getWidth() - 40, 26);
    octave->setBounds (chordRecord->getRight() + 28, 78, chorusRate->getWidth(), chorusRate->getWidth());
    fineTune->setBounds (octave->getX(), portamentoTime->getY(), chorusRate->getWidth(), chorusRate->getWidth());
    voices->setBounds (octave->getRight() + 26, 88, 40, 26);
    roundRobin->setBounds (voices->getRight(), 88, chorusOn->getWidth() - 40, 26);
    volume->setBounds (voices->getX(), portamentoMode->getBottom() + 26, chorusRate->getWidth(), chorusRate->getWidth());
}

void MasterComponent::drawOctaveLabels (juce::Graphics& g)
{
    // "-2" to "2" around the octave knob at its five detents, -120 to +120 degrees from the top.
    static const char* const labels[] = { "-2", "-1", "0", "1", "2" };
    g.setFont (VekLookAndFeelBase::getFont (10.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    g.setColour (GraphicHelper::atOpacity (textColour, 0x99));
    const auto b = octave->getBounds();
    const float r = (float) b.getWidth() / 2.0f;
    const int cx = b.getX() + b.getWidth() / 2;
    const int cy = b.getY() + b.getWidth() / 2;
    for (int i = 0; i < 5; ++i)
    {
        // The angle steps by about 1.047 radians, starting from about -2.09. s is the label's
        // horizontal offset from the centre, and c is its vertical distance. A label goes above
        // the centre when the angle lies within about ±1.57, and below it otherwise. The max
        // guards the square root against a slightly negative value from rounding. For a 72-pixel
        // knob (r = 36), "0" at angle 0 lands 36 pixels above the centre, while "-2" sits about 31
        // left and 18 below. The 6-pixel shift centres each 12-pixel text box.
        const float a = (float) i * 1.0466666f - 2.0933332f;
        const float s = r * std::sin (a);
        const float c = std::sqrt (std::max (0.0f, r * r - s * s));
        const int x = (int) ((float) cx - 6.0f + s);
        const int y = (a > -1.57f && a < 1.57f) ? (int) ((float) cy - 6.0f - c) : (int) ((float) cy - 6.0f + c);
        g.drawText (labels[i], x, y, 12, 12, juce::Justification::centred, false);
    }
}

void MasterComponent::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    GraphicHelper::drawHeader (g, *this, "MASTER", headerColour, textColour);
    GraphicHelper::drawScale (g, *portamentoTime, textColour, 10, " 0", "10", 0.0f);
    GraphicHelper::drawScale (g, *chorusRate, textColour, 10, " 0", "10", 0.0f);
    // The octave and fine-tune scales have no end labels. The octave's labels come from
    // drawOctaveLabels instead.
    GraphicHelper::drawScale (g, *octave, textColour, 5, "", "", 0.0f);
    drawOctaveLabels (g);
    GraphicHelper::drawScale (g, *fineTune, textColour, 2, "", "", 0.0f);
    GraphicHelper::drawScale (g, *volume, textColour, 10, " 0", "10", 0.0f);

    GraphicHelper::drawTitleTop (g, *volume, "VOICES", textColour, 70, 0, 0);
    GraphicHelper::drawTitleTop (g, *portamentoTime, "PORTAMENTO", textColour, 70, 0, 0);
    GraphicHelper::drawTitleTop (g, *chordPlayMode, "CHORD", textColour, 18, 0, 0);
    // The status is read live here, so any repaint shows the current value, not only one triggered
    // by a timer tick.
    GraphicHelper::drawTitleTop (g, *chordPlayMode, getChordStatus(), GraphicHelper::atOpacity (textColour, 0xe6), 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *chorusOn, "CHORUS", textColour, 18, 0, 0);
    GraphicHelper::drawTitleTop (g, *octave, "OCTAVE", textColour, 8, 0, 0);
    GraphicHelper::drawTitleTop (g, *portamentoTime, "TIME", textColour, -8, 0, 0);
    GraphicHelper::drawTitleTop (g, *volume, "VOLUME", textColour, -8, 0, 0);
    GraphicHelper::drawTitleTop (g, *chorusRate, "RATE", textColour, -8, 0, 0);
}
