/*
 * Builds the performance-controls panel: four faders bound to host parameters, placed in a fixed
 * layout. paint draws the header, a pitch-bend scale, one scale shared by the wheel faders, the MW
 * bracket and the titles. updateColours stores the theme colours that paint uses, sets the faders'
 * marker colour and then repaints everything.
 */
#include "panels/sections/ControlComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "panels/VekLookAndFeelBase.h"

ControlComponent::ControlComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, benderRange, benderRangeAttachment, tree, vek::paramBenderRange, display);
    sections::addSlider (*this, wheelVcf, wheelVcfAttachment, tree, vek::paramModWheelVcfRange, display);
    sections::addSlider (*this, wheelDcoLfo, wheelDcoLfoAttachment, tree, vek::paramModWheelDcoLfo, display);
    sections::addSlider (*this, wheelVcfLfo, wheelVcfLfoAttachment, tree, vek::paramModWheelVcfLfo, display);
}

ControlComponent::~ControlComponent() = default;

void ControlComponent::updateColours (juce::Colour header, juce::Colour slider, juce::Colour text)
{
    headerColour = header;
    textColour = text;
    // The four faders take the slider colour; the header and text colours are used only by this
    // panel's own paint.
    for (auto* s : { benderRange.get(), wheelVcf.get(), wheelDcoLfo.get(), wheelVcfLfo.get() })
    {
        s->markerColour = slider;
        s->repaint();
    }
    repaint();
}

void ControlComponent::resized()
{
    benderRange->setBounds (0, 70, 48, 160);
    // The wheel faders start 66 pixels after the bender, which leaves an 18-pixel gap, and then
    // sit side by side 48 pixels apart.
    wheelVcf->setBounds (benderRange->getX() + 66, benderRange->getY(), benderRange->getWidth(), benderRange->getHeight());
    wheelDcoLfo->setBounds (wheelVcf->getX() + 48, wheelVcf->getY(), wheelVcf->getWidth(), wheelVcf->getHeight());
    wheelVcfLfo->setBounds (wheelDcoLfo->getX() + 48, wheelDcoLfo->getY(), wheelDcoLfo->getWidth(), wheelDcoLfo->getHeight());
}

void ControlComponent::drawPitchBendScale (juce::Graphics& g)
{
    // Thirteen marks, one per semitone of the range, "12" at the top down to "0"; labels on
    // the left only.
    const auto b = benderRange->getBounds();
    // With a 160-pixel fader, step = 116 / 12 ≈ 9.67, so the marks run from 22 to 138 pixels below
    // the fader's top.
    const float step = (float) (b.getHeight() - 44) / 12.0f;
    g.setFont (VekLookAndFeelBase::getFont (9.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    for (int j = 0; j <= 12; ++j)
    {
        const float yj = (float) b.getY() + 22.0f + (float) j * step;
        // Marks 0, 6 and 12 get a label and a double line at opacity 0x99; the other marks get a
        // single line at 0x66.
        if (j % 6 == 0)
        {
            g.setColour (GraphicHelper::atOpacity (textColour, 0x99));
            const juce::String label = j == 0 ? "12" : (j == 6 ? "6" : "0");
            // The label sits in a 10-pixel box just above its line.
            g.drawText (label, b.getX(), (int) (yj - 10.0f), 16, 10, juce::Justification::centredLeft, true);
            g.fillRect (b.getX(), (int) yj, b.getWidth(), 1);
            g.fillRect (b.getX(), (int) (yj + 1.0f), b.getWidth(), 1);
        }
        else
        {
            g.setColour (GraphicHelper::atOpacity (textColour, 0x66));
            g.fillRect (b.getX(), (int) yj, b.getWidth(), 1);
        }
    }
}

void ControlComponent::drawWheelBracket (juce::Graphics& g)
{
    const auto a = wheelVcf->getBounds();
    const auto c = wheelVcfLfo->getBounds();
    // With the default layout, x1 = 90 and x3 = 186, so span = 96, m = 138 and the gap runs from
    // 124 to 152.
    const float x1 = (float) a.getX() + (float) a.getWidth() / 2.0f;
    const float x3 = (float) c.getX() + (float) c.getWidth() / 2.0f;
    const float span = x3 - x1;
    const float m = x1 + span / 2.0f;
    const float top = (float) a.getY() - 32.0f;
    const float foot = (float) a.getY() - 22.0f;

    // Two arms that leave a 28-pixel gap for the "MW" label in the middle.
    juce::Path bracket;
    bracket.startNewSubPath (x1, foot);
    bracket.lineTo (x1, top);
    bracket.lineTo (m - 14.0f, top);
    bracket.startNewSubPath (m + 14.0f, top);
    bracket.lineTo (x3, top);
    bracket.lineTo (x3, foot);
    GraphicHelper::strokePath (g, bracket, textColour);

    g.setColour (textColour);
    g.setFont (VekLookAndFeelBase::getFont (12.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    // The 40-pixel box ends 12 pixels above the faders, so the text is centred on the bracket's
    // top line, inside its gap.
    g.drawFittedText ("MW", (int) x1, (int) ((float) a.getY() - 52.0f), (int) span, 40, juce::Justification::centred, 2);
}

void ControlComponent::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    GraphicHelper::drawHeader (g, *this, "CONTROL", headerColour, textColour);
    drawPitchBendScale (g);
    // One scale spans all three wheel faders.
    GraphicHelper::drawScale (g, *wheelVcf, *wheelVcfLfo, "10", "5", "0", false, false, textColour);
    drawWheelBracket (g);
    GraphicHelper::drawTitleTop (g, *benderRange, "PB\nDCO", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *wheelVcf, "VCF", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *wheelDcoLfo, "DCO\nLFO", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *wheelVcfLfo, "VCF\nLFO", textColour, 0, 0, 0);
}
