/*
 * Draws the front panel's screen and keeps its texts current. Controls call showParameterValue or
 * showParameterValueIfActive, which only store texts or an ID and set a dirty flag. timerCallback,
 * driven by the frame timer, later turns that into parameter text read from the source, compares
 * the program name and reruns the envelope preview, repainting only on a change. paint draws what
 * these stored: background, screen, texts, the filled preview curve, a translucent panel, a line
 * grid and an inner shadow. It runs the preview itself if no run has been kept yet.
 */
#include "panels/VekDisplay.h"

#include "panels/StackShadow.h"
#include "panels/VekLookAndFeelBase.h"

namespace
{
// Multiplies each colour channel by factor and keeps alpha; the byte cast truncates, so red 200 at
// 0.625 becomes 125.
juce::Colour scaledRgb (juce::Colour c, float factor)
{
    return juce::Colour ((juce::uint8) ((float) c.getRed() * factor), (juce::uint8) ((float) c.getGreen() * factor),
                         (juce::uint8) ((float) c.getBlue() * factor), c.getAlpha());
}

juce::Font lcdFont (float height)
{
    // Bold Verdana at 90 % width, built through the shared font factory, so the face actually
    // drawn is decided by the default look-and-feel's getTypefaceForFont.
    return VekLookAndFeelBase::getFont (height, juce::Font::bold, "Verdana").withHorizontalScale (0.9f);
}
} // namespace

VekDisplay::VekDisplay (IVekDisplaySource& displaySource)
    : source (displaySource)
{
    setOpaque (true);
    // Mouse events pass through to whatever lies beneath, and no child gets them either.
    setInterceptsMouseClicks (false, false);
}

VekDisplay::~VekDisplay()
{
}

void VekDisplay::showParameterValue (juce::String name, juce::String value)
{
    // Clearing the ID keeps the next tick from overwriting these fixed texts with a parameter's.
    activeParameterId.clear();
    valueText = value;
    nameText = name + ":";
    dirty = true;
}

void VekDisplay::showParameterValue (juce::String parameterId, float)
{
    // Only the ID is kept; the value argument is ignored and the texts are read from the parameter
    // on the next tick.
    activeParameterId = parameterId;
    dirty = true;
}

void VekDisplay::showParameterValueIfActive (juce::String parameterId, float)
{
    // Changes to other parameters are ignored, so moving one control does not pull the screen away
    // from the one last hovered.
    if (parameterId == activeParameterId)
        dirty = true;
}

void VekDisplay::timerCallback()
{
    if (dirty)
    {
        dirty = false;
        // If the ID names no parameter in the source, nothing repaints and the old texts stay,
        // with dirty already cleared.
        if (activeParameterId.isNotEmpty())
            if (auto* parameter = source.getParameter (activeParameterId))
            {
                nameText = parameter->getName (50) + ":";
                valueText = parameter->getCurrentValueAsText();
                repaint();
            }
    }

    // Polled each tick, so a program change from any side shows within one period.
    const auto currentProgram = source.getProgramName();
    if (currentProgram != programName)
    {
        programName = currentProgram;
        repaint();
    }

    // The envelope preview follows the envelope settings whatever changes them; it is run
    // here and repainted only when its curve moves, so an idle screen draws nothing.
    if (updatePreview())
        repaint();
}

bool VekDisplay::updatePreview()
{
    // Zeroed before the run, so any column the source leaves alone reads as 0.
    std::array<float, IVekDisplaySource::previewColumns> sums {};
    source.runEnvelopePreview (sums);

    // A change below a tenth of a drawn pixel is not worth a repaint; the preview keeps its
    // level from one run to the next and settles towards such a fixed curve.
    const float pixelsPerUnit = juce::jmax (1.0f, (float) (getHeight() - 20) * 0.05f);
    // The first run always counts as moved so paint has a curve; with height 120, pixelsPerUnit is
    // 5 and a column must change by more than 0.02 to count.
    bool moved = ! previewValid;
    for (size_t column = 0; column < sums.size() && ! moved; ++column)
        moved = std::abs (sums[column] - previewSums[column]) * pixelsPerUnit > 0.1f;

    if (moved)
    {
        // Kept only when moved, so small drifts add up against the drawn curve and a slow creep
        // still repaints in the end.
        previewSums = sums;
        previewValid = true;
    }
    return moved;
}

void VekDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (scaledRgb (backgroundColour, 0.625f));

    const auto screenColour = scaledRgb (lcdBackColour, 0.9090909f);
    // Screen inset 5 px on each side; a width or height of 10 or less gives an empty screen, not a
    // negative size.
    const juce::Rectangle<float> screen (5.0f, 5.0f, (float) (w <= 10 ? 0 : w - 10), (float) (h <= 10 ? 0 : h - 10));
    g.setColour (screenColour);
    g.fillRoundedRectangle (screen, 2.0f);

    g.setColour (lcdFrontColour);
    g.setFont (lcdFont (22.0f));
    // Name texts start at x 160, right of the 140-px preview panel at x 10; the value is
    // right-aligned to end at w - 15.
    g.drawText (programName, 160, 10, w - 20, 100, juce::Justification::topLeft, true);
    g.setFont (lcdFont (16.0f));
    g.drawText (nameText.toUpperCase(), 160, 25, w - 20, 24, juce::Justification::bottomLeft, true);
    g.drawText (valueText, 10, 25, w - 25, 24, juce::Justification::bottomRight, true);

    // Envelope preview: one second of the envelope, gate held for three quarters of it.
    if (! previewValid)
        updatePreview();
    const float floor = (float) (h - 10);
    // A sum of 1 lifts the curve span pixels above the baseline at h - 10; for h 120 that is 5.
    const float span = (float) (h - 20) * 0.05f;
    juce::Path preview;
    preview.startNewSubPath (10.0f, floor);
    for (int column = 0; column < IVekDisplaySource::previewColumns; ++column)
        preview.lineTo ((float) (column + 10), floor - previewSums[(size_t) column] * span);
    // One point per column from x 10, closed back to the baseline, so fillPath fills the area
    // under the curve.
    preview.closeSubPath();
    g.fillPath (preview);

    g.setColour (lcdFrontColour.withAlpha ((juce::uint8) 0x33));
    // Drawn after the curve, so the translucent panel tints it as well.
    g.fillRect (10, 10, 140, h - 20);

    g.setColour (screenColour.withAlpha ((juce::uint8) 0x4c));
    // Faint 1-px lines every 2 px, first across then down, give a dot-matrix look; each set is
    // skipped when the component is too small.
    if (h >= 16 && w - 10 > 5)
        for (int y = 5; y < h - 10; y += 2)
            g.fillRect (5, y, w - 15, 1);
    if (w >= 16 && h - 10 > 5)
        for (int x = 5; x < w - 10; x += 2)
            g.fillRect (x, 5, 1, h - 15);

    g.setColour (juce::Colour (0xff545454));
    g.drawRoundedRectangle (screen, 2.0f, 1.0f);

    juce::Path whole;
    whole.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 1.0f);
    // Drawn last, so the inner shadow lies over everything else.
    StackShadow (juce::Colour (0x55000000), { 0, 0 }, 20, 4).drawInnerShadowForPath (g, whole);
}
