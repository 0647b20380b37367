/*
 * Paints the shared panel chrome with JUCE Graphics calls: headers, titles, knob and fader scales,
 * connector lines and group brackets. Each routine reads positions from the bounds of the
 * components it is given and draws straight into the context, so callers paint from the parent
 * whose coordinates those bounds use. Lines and labels mostly use the caller's colour at opacity
 * 0x99, minor rules 0x66, and whatever colour a routine sets stays set on the context afterwards.
 * Only the constructor and drawHeaderFx touch instance state.
 */
#include "panels/GraphicHelper.h"

#include <cmath>

#include "panels/NoiseTexture.h"
#include "panels/VekLookAndFeelBase.h"

namespace
{
// Every text in this file uses the look-and-feel's default font in plain style; only the height
// differs from call to call.
juce::Font plainFont (float height)
{
    return VekLookAndFeelBase::getFont (height, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName);
}

// The two 16 x 10 labels at both ends of a fader scale row.
void drawRowLabels (juce::Graphics& g, const juce::String& label, int x0, int x1, int rowY, juce::Colour colour)
{
    // Labels are 16 wide and sit in the 10 pixels just above rowY. The 0x99 colour set here stays
    // on the context, and drawScale's major rules reuse it.
    g.setColour (GraphicHelper::atOpacity (colour, 0x99));
    g.setFont (plainFont (9.0f));
    g.drawText (label, x0, rowY - 10, 16, 10, juce::Justification::centredLeft, true);
    g.drawText (label, x1 - 16, rowY - 10, 16, 10, juce::Justification::centredRight, true);
}
} // namespace

GraphicHelper::GraphicHelper()
    : noise (NoiseTexture::create())
{
}

juce::Colour GraphicHelper::brighten (juce::Colour c, float amount)
{
    return c.brighter (amount);
}

juce::Colour GraphicHelper::darken (juce::Colour c, float amount)
{
    return c.darker (amount);
}

void GraphicHelper::drawHeader (juce::Graphics& g, juce::Component& panel, juce::String title, juce::Colour barColour,
                                juce::Colour textColour)
{
    const int w = panel.getWidth();
    // The bar keeps a 2-pixel margin on each side. Panels 4 pixels wide or less get a zero-width
    // bar instead of a negative one; w = 200 gives a bar from x 2 to 198.
    const int barWidth = w < 5 ? 0 : w - 4;
    g.setColour (barColour);
    g.fillRoundedRectangle (2.0f, 2.0f, (float) barWidth, 24.0f, 1.0f);

    g.setColour (textColour);
    g.setFont (plainFont (20.0f));
    g.drawText (title, 2, 2, barWidth, 24, juce::Justification::centred, true);
}

void GraphicHelper::drawHeaderFx (juce::Graphics& g, juce::Component& panel, juce::String title)
{
    const int w = panel.getWidth();
    const int h = panel.getHeight();
    g.setColour (juce::Colour (0x22000000));
    // The veil is inset 4 pixels on every side. A side of 8 pixels or less collapses to zero
    // rather than going negative.
    g.fillRoundedRectangle (4.0f, 4.0f, (float) (w < 9 ? 0 : w - 8), (float) (h < 9 ? 0 : h - 8), 2.0f);

    // Reads the member textColour, which is why this routine is not static.
    g.setColour (textColour);
    g.setFont (plainFont (17.0f));
    g.drawText (title, 2, 2, juce::jmax (0, w - 4), 36, juce::Justification::centred, true);
}

void GraphicHelper::drawTitleTop (juce::Graphics& g, juce::Component& control, juce::String text,
                                  juce::Colour const& colour, int offset, int, int)
{
    const auto b = control.getBounds();
    // Centres a 100-pixel text box on the control: a control at x 40, 60 wide, gives left = 40 +
    // 30 - 50 = 20. The two unnamed int parameters are ignored.
    const int left = (int) ((float) b.getX() + (float) b.getWidth() / 2.0f - 50.0f);
    g.setColour (colour);
    g.setFont (plainFont (12.0f));
    // The default gap above the control is 22 pixels, and offset adds to it; the text may wrap to
    // two lines inside the 60-pixel box.
    g.drawFittedText (text, left, b.getY() - offset - 22, 100, 60, juce::Justification::centredTop, 2, 0.0f);
}

void GraphicHelper::drawScale (juce::Graphics& g, juce::Component& knob, juce::Colour const& colour, int kind,
                               juce::String leftLabel, juce::String rightLabel, float)
{
    const auto b = knob.getBounds();
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const auto dim = atOpacity (colour, 0x99);
    // Both centre coordinates derive from w, so the dial is taken as a square at the top of the
    // bounds, whatever h is. With w = 50 the centre is (x + 25, y + 25) and the tick radius 20.
    const float cx = (float) (x + w / 2);
    const float cy = (float) (y + w / 2);
    const float radius = 0.4f * (float) w;

    g.setColour (dim);
    // Kind 5 draws five ticks. Every other kind counts eleven, and kind 2 then skips all but the
    // end ticks 0 and 10.
    const bool fiveTicks = kind == 5;
    const int count = fiveTicks ? 5 : 11;
    for (int i = 0; i < count; ++i)
    {
        if (kind == 2 && i != 0 && i != 10)
            continue;
        // Angles are in radians, clockwise from straight up (sin for x, minus cos for y), and
        // symmetric about zero. Eleven ticks step 5.2333336 / 10, so i = 5 lands at 0, straight
        // up; five ticks put i = 2 there.
        const float angle = fiveTicks ? -2.0933332f + (float) i * 4.1866664f / 4.0f
                                      : -2.6166668f + (float) i * 5.2333336f / 10.0f;
        // Kinds 10 and above draw the two end ticks and the middle one 2 pixels thick.
        const float thickness = (kind >= 10 && (i == 0 || i == 5 || i == 10)) ? 2.0f : 1.0f;
        const float s = std::sin (angle), c = std::cos (angle);
        // Each tick runs from 30% of the radius out to the full radius.
        g.drawLine (cx + 0.3f * radius * s, cy - 0.3f * radius * c, cx + radius * s, cy - radius * c, thickness);
    }

    if (kind >= 10)
    {
        // Labels are inset 10 pixels on knobs at least 56 wide and 4 on smaller ones.
        const int margin = w >= 56 ? 10 : 4;
        g.setFont (plainFont (10.0f));
        // Both labels share one box along the bottom edge, reaching 6 pixels below the bounds, one
        // left-justified and one right-justified.
        const juce::Rectangle<int> box (x + margin, y + h - 14, w - 2 * margin, 20);
        g.drawText (rightLabel, box, juce::Justification::centredRight, true);
        g.drawText (leftLabel, box, juce::Justification::centredLeft, true);
    }
    else if (kind == 2)
    {
        g.setFont (plainFont (12.0f));
        const juce::Rectangle<int> box (x + 13, (int) cy + 25, w - 26, 12);
        g.drawText ("b", box, juce::Justification::centredLeft, false);
        g.drawText ("#", box, juce::Justification::centredRight, false);

        juce::Path arc;
        // Unlike the ticks, the arc is centred on the true middle of the bounds with a 9-pixel
        // margin, and its radii clamp to zero on tiny knobs.
        const float rx = juce::jmax (0.0f, (float) (w - 18) / 2.0f);
        const float ry = juce::jmax (0.0f, (float) (h - 18) / 2.0f);
        arc.addCentredArc ((float) x + (float) w / 2.0f, (float) y + (float) h / 2.0f, rx, ry, 0.0f,
                           -2.4166668f, 2.4166668f, true);
        g.strokePath (arc, juce::PathStrokeType (2.0f));
    }
}

void GraphicHelper::drawScale (juce::Graphics& g, juce::Component& first, juce::Component& last, juce::String topLabel,
                               juce::String middleLabel, juce::String bottomLabel, bool, bool, juce::Colour colour)
{
    const int x0 = first.getX();
    const int x1 = last.getRight();
    const int width = x1 - x0;
    const float top = (float) (first.getY() + 22);
    // Rows leave 22 pixels at the top and bottom of the first fader and split the rest into ten
    // steps. A 244-high fader at y 0 gives rows every 20 pixels, from 22 to 222.
    const float step = (float) (first.getHeight() - 44) / 10.0f;

    for (int i = 0; i <= 10; ++i)
    {
        const int rowY = (int) (top + (float) i * step);
        // Rows 0, 5 and 10 are labelled and ruled 2 pixels thick in the 0x99 colour that
        // drawRowLabels has just set.
        if (i == 0 || i == 5 || i == 10)
        {
            drawRowLabels (g, i == 0 ? topLabel : (i == 5 ? middleLabel : bottomLabel), x0, x1, rowY, colour);
            // A non-positive width (last ending left of first) skips the rules, but labels are
            // still drawn.
            if (width > 0)
            {
                g.fillRect (x0, rowY + 1, width, 1);
                g.fillRect (x0, rowY, width, 1);
            }
        }
        else if (width > 0)
        {
            g.setColour (atOpacity (colour, 0x66));
            g.fillRect (x0, rowY, width, 1);
        }
    }
}

void GraphicHelper::drawScale4 (juce::Graphics& g, juce::Component& first, juce::Component& last, bool, bool,
                                juce::String* labels, juce::Colour colour)
{
    // A null labels pointer draws nothing; otherwise four strings are read.
    if (labels == nullptr)
        return;

    const int x0 = first.getX();
    const int x1 = last.getRight();
    const int width = x1 - x0;
    const float top = (float) (first.getY() + 22);
    // Same insets as the eleven-row scale with thirds as the step: a 244-high fader gives rows at
    // 22, 88, 155 and 222.
    const float step = (float) (first.getHeight() - 44) / 3.0f;

    for (int i = 0; i < 4; ++i)
    {
        const int rowY = (int) (top + (float) i * step);
        // The reversed index puts labels[3] on the top row.
        const auto& label = labels[3 - i];
        drawRowLabels (g, label, x0, x1, rowY, colour);
        if (width <= 0)
            continue;
        // "N" and "8'" mark the home positions of the high-pass and range scales.
        if (label == "N" || label == "8'")
        {
            g.setColour (atOpacity (colour, 0x99));
            g.fillRect (x0, rowY + 1, width, 1);
            g.fillRect (x0, rowY, width, 1);
        }
        else
        {
            g.setColour (atOpacity (colour, 0x66));
            g.fillRect (x0, rowY, width, 1);
        }
    }
}

void GraphicHelper::strokePath (juce::Graphics& g, juce::Path& path, juce::Colour colour)
{
    g.setColour (atOpacity (colour, 0x99));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // Restores the full colour so the caller's next fill uses it rather than the dimmed one.
    g.setColour (colour);
}

void GraphicHelper::drawConnectToTitle (juce::Graphics& g, juce::Component& control, juce::Component& target,
                                        juce::Colour const& colour, float offset)
{
    const auto b = control.getBounds().toFloat();
    const auto t = target.getBounds().toFloat();
    // The connector starts 4 pixels left of control x + offset and runs level 16 pixels above the
    // control's top to the target's horizontal centre. It then drops to 2 pixels above that top,
    // so its height follows the control, not the target.
    const float targetX = t.getX() + t.getWidth() * 0.5f;
    juce::Path path;
    path.startNewSubPath (b.getX() + offset - 4.0f, b.getY() - 16.0f);
    path.lineTo (targetX, b.getY() - 16.0f);
    path.lineTo (targetX, b.getY() - 2.0f);
    strokePath (g, path, colour);
}

void GraphicHelper::drawTitleKnobGroupBottom (juce::Graphics& g, juce::Component& first, juce::Component& last,
                                              float gapWidth, juce::String title, juce::Colour colour, int, float)
{
    const float bottom = (float) first.getBottom();
    const float left = (float) first.getX() + 1.0f;
    const float right = (float) last.getRight() - 1.0f;
    const float span = right - left;
    // The gap is centred in the span. With first at x 0, last's right edge at 101 and gapWidth 40:
    // left 1, right 100, span 99, gap from 30.5 to 70.5.
    const float gapStart = left + span / 2.0f - gapWidth / 2.0f;

    juce::Path path;
    path.startNewSubPath (left, bottom + 2.0f);
    path.lineTo (left, bottom + 12.0f);
    path.lineTo (gapStart, bottom + 12.0f);
    // A new subpath, so no line is stroked across the gap where the title sits.
    path.startNewSubPath (gapStart + gapWidth, bottom + 12.0f);
    path.lineTo (right, bottom + 12.0f);
    path.lineTo (right, bottom + 2.0f);
    strokePath (g, path, colour);

    g.setColour (colour);
    g.setFont (plainFont (12.0f));
    // The box runs from 8 above the bottom of first to 32 below it, so its centre lies on the
    // bracket line at bottom + 12 and the title fills the gap.
    g.drawFittedText (title, (int) left, (int) (bottom - 8.0f), (int) span, 40, juce::Justification::centred, 2);
}
