/*
 * Builds and draws one calibration row: six knobs tied to the fields of one VoiceTuning record by
 * index, the row's pair of voice numbers, and a title plus a value text above each knob. Data
 * flows in both directions. A knob change writes its raw value into the record and repaints the
 * row. refresh does the reverse: it loads the record's values into the knobs without notifications
 * and copies the record's active flag. valueText formats the record's derived values for those
 * texts.
 */
#include "editor/ServiceControlEntry.h"

#include <cmath>

#include "engine/VoiceTuning.h"
#include "panels/VekLookAndFeelBase.h"
#include "panels/controls/VekKnobComponent.h"

namespace
{
// Listed in knob index order, which is also the field index passed to the record's setValue and
// getValue.
const char* const knobTitles[ServiceControlEntry::numKnobs] = { "CUTOFF", "DETUNE", "ATTACK", "DECAY", "RELEASE", "PAN" };

// The value with this many decimals. A value that shows as zero shows without a sign: the
// small negative offsets that RANDOM leaves near neutral would otherwise read "-0.0000".
juce::String fixedText (double value, int decimals)
{
    const double step = std::pow (10.0, (double) decimals);
    // For example, 0.123456 with 4 decimals: 1234.56 rounds to 1235, so 0.1235 is shown.
    double shown = std::round (value * step) / step;
    if (shown == 0.0)
        shown = 0.0; // also turns -0 into +0
    return juce::String (shown, decimals);
}
} // namespace

ServiceControlEntry::ServiceControlEntry (int rowNumber, VoiceTuning& tuningRecord)
    : number (rowNumber),
      record (tuningRecord)
{
    for (int i = 0; i < numKnobs; ++i)
    {
        auto knob = std::make_unique<VekKnobComponent>();
        auto* k = knob.get();
        // The record derives the value its voices read from the raw knob value.
        k->onValueChange = [this, i, k] {
            record.setValue (i, (float) k->getValue());
            repaint();
        };
        k->setDefaultRange();
        // Alt with a double-click returns the knob to 0.5, the neutral value that RANDOM scatters
        // around.
        k->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
        addAndMakeVisible (*k);
        // Hover reports go to this row's empty showSliderValue.
        k->setOnDisplay (this);
        knobs[(size_t) i] = std::move (knob);
    }

    active = false;
    refresh();
}

ServiceControlEntry::~ServiceControlEntry() = default;

juce::Slider& ServiceControlEntry::getKnob (int index) noexcept
{
    return *knobs[(size_t) index];
}

void ServiceControlEntry::refresh()
{
    for (int i = 0; i < numKnobs; ++i)
        knobs[(size_t) i]->setValue (record.getValue (i), juce::dontSendNotification);
    // The row's highlight follows the record only when refresh runs, for example on the dialog's
    // timer.
    active = record.active;
    repaint();
}

juce::String ServiceControlEntry::valueText (int knob, const VoiceTuning& r)
{
    switch (knob)
    {
        case VoiceTuning::Cutoff: return fixedText ((double) r.cutoffOffset.get(), 4);
        case VoiceTuning::Detune: return fixedText ((double) r.detuneOffset.get(), 4);
        // The factor is shown as a percentage: 0.0123 reads "1.23 %".
        case VoiceTuning::Attack: return fixedText ((double) (r.attackFactor.get() * 100.0f), 2) + " %";
        case VoiceTuning::Decay: return fixedText ((double) (r.decayFactor.get() * 100.0f), 2) + " %";
        case VoiceTuning::Release: return fixedText ((double) (r.releaseFactor.get() * 100.0f), 2) + " %";
        // The pan value's 0..1 range is shown as -1..1: 0.5 reads "0.00" and 0.75 reads "0.50".
        case VoiceTuning::Pan: return fixedText ((double) (2.0f * r.pan.get() - 1.0f), 2);
        default: return {};
    }
}

void ServiceControlEntry::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (active ? 0xff323232 : 0xff212121));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setColour (juce::Colour (0xff989898));
    g.setFont (VekLookAndFeelBase::getFont (50.0f, juce::Font::bold, VekLookAndFeelBase::VekDefaultFontName));
    // Row n serves voices n and n + 6, so row 1 reads "1 / 7".
    g.drawText (juce::String (number) + " / " + juce::String (number + 6), 40, 0, getWidth(), getHeight(),
                juce::Justification::topLeft, false);

    const auto textColour = graphicHelper.textColour;
    for (int i = 0; i < numKnobs; ++i)
    {
        auto& knob = *knobs[(size_t) i];
        GraphicHelper::drawTitleTop (g, knob, knobTitles[i], textColour, -10, 0, 0);
        // The derived value is drawn at half opacity, with a different offset from the title.
        GraphicHelper::drawTitleTop (g, knob, valueText (i, record), GraphicHelper::atOpacity (textColour, 0x80), -70, 0,
                                     0);
    }
}

void ServiceControlEntry::resized()
{
    const int h = getHeight();
    if (h == 0)
        return;

    // The knobs are half the row's height tall and are centred vertically. For h = 100, knobY is
    // 25 and each knob is 100 wide and 50 tall, with the first at x = 200 and the next at 200 +
    // 100 + 88 = 388.
    const int knobY = (h - h / 2) / 2;
    knobs[0]->setBounds (200, knobY, h, h / 2);
    for (size_t i = 1; i < knobs.size(); ++i)
        knobs[i]->setBounds (knobs[i - 1]->getX() + knobs[0]->getWidth() + 88, knobY, h, h / 2);
}
