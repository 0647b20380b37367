/*
 * Builds the voice calibration dialog: a title, a RANDOM button with its amount knob, an OK
 * button, and one entry row per tuning record, at most twelve. Each row is bound to one record of
 * the handler, so knob edits in a row reach the record directly. randomise writes new values into
 * the records and then calls refreshEntries, which pulls every row back from its record; the frame
 * timer does the same while the dialog is showing. resized stacks the rows below a 66-pixel
 * header.
 */
#include "editor/ServiceControlDialog.h"

#include <cstdlib>

#include "engine/VoiceTuningHandler.h"
#include "panels/controls/VekKnobComponent.h"
#include "panels/controls/VekTextButtonComponent.h"

ServiceControlDialog::ServiceControlDialog (juce::Component& parentComponent, VoiceTuningHandler& tuningHandler)
    : tunings (tuningHandler),
      parent (parentComponent)
{
    title.setText ("Voice Calibration\nPlay a chord to tune it by ear.", juce::dontSendNotification);
    addAndMakeVisible (title);

    randomButton = std::make_unique<VekTextButtonComponent> ("RANDOM", true);
    randomButton->setToggleState (false, juce::dontSendNotification);
    // Momentary: the handler runs on press (on) and on release (off); it acts on the press.
    randomButton->onClick = [this] {
        if (randomButton->getToggleState())
            randomise ((float) amountKnob->getValue());
    };
    addAndMakeVisible (*randomButton);

    amountKnob = std::make_unique<VekKnobComponent>();
    amountKnob->setDefaultRange();
    // With the spread formula in randomise, 0.2 keeps every drawn field within 0.4..0.6.
    amountKnob->setValue (0.2, juce::sendNotificationAsync);
    addAndMakeVisible (*amountKnob);

    okButton = std::make_unique<VekTextButtonComponent> ("OK", true);
    okButton->onClick = [this] {
        // Like RANDOM, OK acts only on the press, when the toggle state is on.
        if (! okButton->getToggleState())
            return;
        if (getParentComponent() != nullptr)
            getParentComponent()->removeChildComponent (this);
        setVisible (false);
    };
    addAndMakeVisible (*okButton);

    // The clamp keeps the row count inside the entries array; a negative count from the handler
    // gives no rows.
    numEntries = juce::jlimit (0, maxEntries, tunings.count);
    for (int i = 0; i < numEntries; ++i)
    {
        // Row numbers start at 1, and row i holds a reference to record i.
        entries[(size_t) i] = std::make_unique<ServiceControlEntry> (i + 1, tunings.get (i));
        addAndMakeVisible (*entries[(size_t) i]);
    }

    setOpaque (true);
}

ServiceControlDialog::~ServiceControlDialog()
{
}

juce::Slider& ServiceControlDialog::getAmountKnob() noexcept { return *amountKnob; }
juce::Button& ServiceControlDialog::getRandomButton() noexcept { return *randomButton; }
juce::Button& ServiceControlDialog::getOkButton() noexcept { return *okButton; }

void ServiceControlDialog::refreshEntries()
{
    for (int i = 0; i < numEntries; ++i)
        entries[(size_t) i]->refresh();
}

void ServiceControlDialog::randomise (float amount)
{
    constexpr float drawScale = 1.0f / 2147483648.0f; // 2^-31: rand() spans 0 .. 2^31 - 1
    for (int i = 0; i < numEntries; ++i)
    {
        auto& record = tunings.get (i);
        // Walks the fields from Cutoff through Release in enum order; Pan lies outside that span,
        // so RANDOM leaves panning alone.
        for (int field = VoiceTuning::Cutoff; field <= VoiceTuning::Release; ++field)
        {
            float x = ((float) std::rand() * drawScale - 0.5f) * amount + 0.5f;
            // The clamps only bite for an amount above 1: amount 2 with a draw of 0.9 gives (0.4 *
            // 2) + 0.5 = 1.3, stored as 1.
            x = juce::jmin (x, 1.0f);
            x = juce::jmax (x, 0.0f);
            record.setValue (field, x);
        }
    }
    // The rows reload without notification, so their knob handlers do not write the same values
    // back.
    refreshEntries();
}

void ServiceControlDialog::timerCallback()
{
    // A hidden dialog does no work on the timer's ticks.
    if (isShowing())
        refreshEntries();
}

void ServiceControlDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff161616));
}

void ServiceControlDialog::resized()
{
    const int w = getWidth();
    title.setBounds (40, 8, 500, 50);
    randomButton->setBounds (w - 104, 8, 80, 50);
    amountKnob->setBounds (randomButton->getX() - 60, 8, 50, 50);
    // "OK" stays without a place: the dialog is closed with the top bar's "VT", which keeps
    // that button's state in step with the dialog.

    if (numEntries == 0)
        return;
    // The rows share the height left below the header, each followed by a 1-pixel gap. With a
    // height of 668 and 6 rows, (668 - 68) / 6 gives 100 pixels per row, placed at y = 66, 167,
    // 268 and so on.
    const int rowHeight = (getHeight() - 68) / numEntries;
    for (int i = 0; i < numEntries; ++i)
    {
        auto& entry = *entries[(size_t) i];
        entry.setBounds (0, 66 + i * (rowHeight + 1), w, rowHeight);
        addAndMakeVisible (entry);
    }
}
